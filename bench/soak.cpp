// The soak: the real program under an X server of its own for tens of
// thousands of slide loads at a short interval over mixed slides, watched
// from outside. Slide loads are counted, not estimated: every open of a
// slide file in the data directory is an inotify event here. Every 1000
// loads it samples the program's resident memory, its open descriptors and
// the resources its X client holds (X-Resource extension); at the end a key
// must still end it with status 0. Run inside the test sandbox (bench/soak
// does that).
//
//   bench_soak [LOADS [INTERVAL-MS]]    defaults: 20000 loads, 20 ms
//
// The last line: growth from the first 1000 loads to the end.

// The harness first: GoogleTest before Xlib's macros, Xlib before XRes (an
// order the include sorting would undo).
// clang-format off
#include "harness.h"
#include <X11/extensions/XRes.h>
// clang-format on
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/imaging/test_pictures.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::JpegOptions;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr long kSampleEvery = 1000;

// Smooth shading with a grain, so that the coder has real work.
void Photo(int x, int y, unsigned char* samples, int components) {
  for (int c = 0; c < components; ++c) {
    const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 27;
    samples[c] = static_cast<unsigned char>(127 + 100 * std::sin(x * 0.013 + c) * std::cos(y * 0.021 - c) +
                                            static_cast<int>(grain));
  }
}

// The slides of the show, numbered from 1: every kind the decoder meets.
void WriteSlides() {
  auto rgb = [](int x, int y, unsigned char* s) { Photo(x, y, s, 3); };
  auto gray = [](int x, int y, unsigned char* s) { Photo(x, y, s, 1); };
  auto cmyk = [](int x, int y, unsigned char* s) { Photo(x, y, s, 4); };
  const std::vector<test::Bytes> slides = {
      test::EncodeJpeg(JpegOptions().Sized(1024, 768), rgb),
      test::EncodeJpeg(JpegOptions().Sized(1024, 768).Progressive(), rgb),
      test::EncodeJpeg(JpegOptions().Sized(800, 600).From(JCS_GRAYSCALE), gray),
      test::EncodeJpeg(JpegOptions().Sized(640, 480).From(JCS_CMYK), cmyk),
      {},  // an empty slide file
      test::EncodeJpeg(JpegOptions().Sized(1024, 768).RestartEvery(1), rgb),
      test::EncodeJpeg(JpegOptions().Sized(1280, 960).From(JCS_GRAYSCALE).Progressive(), gray),
      test::EncodeJpeg(JpegOptions().Sized(512, 384).From(JCS_CMYK).StoredAs(JCS_YCCK), cmyk),
      test::EncodeJpeg(JpegOptions().Sized(1600, 1200), rgb),
      test::EncodeJpeg(JpegOptions().Sized(320, 240).Progressive().RestartEvery(2), rgb),
  };
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const auto& bytes = slides[i];
    e2e::WriteFile(e2e::SlidePath(static_cast<int>(i + 1)),
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::printf(
      "slides: 1024x768 baseline, progressive, 800x600 grayscale, 640x480 CMYK, empty, "
      "1024x768 restart markers, 1280x960 progressive grayscale, 512x384 YCCK, 1600x1200 baseline, "
      "320x240 progressive with restart markers\n");
}

bool IsSlideName(const char* name) {
  const std::string text = name;
  if (text.size() < 5 || !text.ends_with(".jpg")) return false;
  return text.find_first_not_of("0123456789") == text.size() - 4;
}

// Counts opens of slide files in the data directory.
class LoadCounter {
 public:
  LoadCounter() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
    // Closes are watched too, so that two opens of one file in a row are
    // never merged into one event.
    if (inotify_add_watch(fd_, e2e::kDataDir, IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
      throw std::runtime_error("cannot watch the data directory");
    }
  }
  ~LoadCounter() { close(fd_); }
  LoadCounter(const LoadCounter&) = delete;
  LoadCounter& operator=(const LoadCounter&) = delete;

  // Waits up to `timeout` for events; the count so far.
  long Poll(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return loads_;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("inotify queue overflowed: loads lost");
        if ((event->mask & IN_OPEN) && event->len > 0 && IsSlideName(event->name)) ++loads_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return loads_;
  }

 private:
  int fd_;
  long loads_ = 0;
};

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  throw std::runtime_error("no VmRSS for the program");
}

long OpenDescriptors(pid_t pid) {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++count;
  return count;
}

struct XResources {
  long count = 0;        // resources of every type
  long pixmapBytes = 0;  // what its pixmaps take on the server
};

// The program's X client, found by its process id.
XResources ClientResources(Display* display, pid_t pid) {
  XResClientIdSpec wanted{0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  if (XResQueryClientIds(display, 1, &wanted, &count, &ids) != Success) {
    throw std::runtime_error("X-Resource: cannot list clients");
  }
  std::optional<XID> client;
  for (long i = 0; i < count; ++i) {
    if (XResGetClientPid(&ids[i]) != pid) continue;
    const auto& [owner, length, value] = ids[i];  // the client, and the pid's bytes
    client = owner.client;
  }
  XResClientIdsDestroy(count, ids);
  if (!client) throw std::runtime_error("X-Resource: the program has no client");
  XResources result;
  int types = 0;
  XResType* byType = nullptr;
  if (!XResQueryClientResources(display, *client, &types, &byType)) {
    throw std::runtime_error("X-Resource: cannot read the client's resources");
  }
  for (int i = 0; i < types; ++i) result.count += byType[i].count;
  XFree(byType);
  unsigned long bytes = 0;
  if (XResQueryClientPixmapBytes(display, *client, &bytes)) result.pixmapBytes = static_cast<long>(bytes);
  return result;
}

struct Sample {
  long loads;
  double seconds;
  long residentKb;
  long descriptors;
  XResources x;
};

Sample Take(long loads, double seconds, const e2e::XServer& x, const e2e::Program& program) {
  const Sample s{loads, seconds, ResidentKb(program.Pid()), OpenDescriptors(program.Pid()),
                 ClientResources(x.display(), program.Pid())};
  std::printf("loads %6ld  %7.1f s  RSS %7ld KB  fds %3ld  X resources %5ld  pixmap bytes %9ld\n", s.loads, s.seconds,
              s.residentKb, s.descriptors, s.x.count, s.x.pixmapBytes);
  std::fflush(stdout);
  return s;
}

int Soak(long wantedLoads, int intervalMs) {
  e2e::EnterPrivateFiles();
  e2e::WriteVersionFile("1.2.3\n");
  e2e::WriteIntervalFile(std::to_string(intervalMs) + "\n");
  WriteSlides();
  LoadCounter counter;

  e2e::XServer x({.width = kScreenWidth, .height = kScreenHeight});
  e2e::Program program(x);
  if (!program.WaitForMainWindow()) throw std::runtime_error("no window: " + program.Describe());
  std::printf("interval %d ms, screen %dx%d, %ld loads wanted\n", intervalMs, kScreenWidth, kScreenHeight, wantedLoads);

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::vector<Sample> samples;
  long next = kSampleEvery;
  long loads = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  long loadsAtLastProgress = 0;
  while (loads < wantedLoads) {
    loads = counter.Poll(100ms);
    if (!program.Running()) throw std::runtime_error("the program ended: " + program.Describe());
    if (loads != loadsAtLastProgress) {
      loadsAtLastProgress = loads;
      lastProgress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastProgress > 30s) {
      throw std::runtime_error("no slide loaded for 30 s (a box open?): " + program.Describe());
    }
    if (loads >= next) {
      samples.push_back(Take(loads, elapsed(), x, program));
      next += kSampleEvery;
    }
  }
  if (samples.empty() || samples.back().loads != loads) samples.push_back(Take(loads, elapsed(), x, program));

  e2e::TapKey(x.display(), XK_Return);
  const auto status = program.WaitForExit();
  if (status != 0) throw std::runtime_error("a key did not end the show with 0: " + program.Describe());

  const Sample& first = samples.front();
  const Sample& last = samples.back();
  std::printf("%.0f loads a second; a key ended the show with status 0\n",
              static_cast<double>(last.loads) / last.seconds);
  std::printf("growth from %ld to %ld loads: RSS %+ld KB, fds %+ld, X resources %+ld, pixmap bytes %+ld\n", first.loads,
              last.loads, last.residentKb - first.residentKb, last.descriptors - first.descriptors,
              last.x.count - first.x.count, last.x.pixmapBytes - first.x.pixmapBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long loads = argc > 1 ? std::atol(argv[1]) : 20000;
  const int interval = argc > 2 ? std::atoi(argv[2]) : 20;
  if (loads < kSampleEvery || interval < 1) {
    std::fprintf(stderr, "usage: bench_soak [LOADS (at least %ld) [INTERVAL-MS]]\n", kSampleEvery);
    return 2;
  }
  try {
    return Soak(loads, interval);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak: %s\n", e.what());
    return 1;
  }
}
