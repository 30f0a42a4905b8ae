// Watches one program show a slide full screen, from outside, the way a
// person in front of the screen would, on a fresh virtual screen of its own:
//
//   bench_show_probe --slide FILE --fit stretch|fill [--next FILE]
//                    [--idle SECONDS] [--mount-ns PATH] [--timeout SECONDS]
//                    [--marks] -- COMMAND [ARG...]
//
// Starts Xvfb at 1920 x 1080, then COMMAND on it (inside the mount namespace
// PATH, a /proc/PID/ns/mnt, when given: entered before the clock starts) and
// prints, one "name value" a line:
//
//   first_ms        from the program's start (its exec) until the patches of
//                   the screen that only the slide covers show the slide's
//                   colours, counted from the first look that saw them, for
//                   a look that kept seeing them for a whole second after
//   first_cpu_ms    the processor time the program had used by that look
//   peak_kb         the program's VmHWM once the first picture has held
//   idle_cpu_pct    (--idle) the processor time it used over that many
//                   seconds after the first picture, in percent of one core
//   change_ms       (--next) from the program opening the next slide's file
//                   (the slide timer's tick) until the screen shows the next
//                   slide, held for a second as above
//   change_cpu_ms   (--next) the processor time it used meanwhile
//   change_server_cpu_ms  (--next) and the X server's (the looks at the
//                   screen cost it some too, alike for every program)
//   mark_NAME_ms    (--marks) from the program's start until its start-up
//                   mark NAME, read from its standard error (a build with
//                   VITRANA_STARTUP_MARKS writes them)
//   span_NAME_ms    (--marks) the total of its span NAME
//
// Exit status 0 with every figure asked for, 1 when one could not be taken
// (the program ended, or the picture never came within the time allowed).

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/screen_changes.h"
#include "bench/screen_samples.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// How long the slide must stay on screen for the picture to count as settled.
constexpr std::int64_t kHoldNs = 1'000'000'000;
// Between two looks at the screen, at the most: the probe looks at once
// when the display reports that something was drawn.
constexpr auto kLookInterval = std::chrono::milliseconds(4);

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "bench_show_probe: %s\n", message.c_str());
  std::exit(1);
}

struct Options {
  std::string slide;
  std::string next;
  bench::Fit fit = bench::Fit::Stretch;
  double idleSeconds = 0;
  std::string mountNamespace;
  double timeoutSeconds = 120;
  bool marks = false;
  std::vector<char*> command;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      for (++i; i < argc; ++i) o.command.push_back(argv[i]);
      break;
    }
    if (arg == "--slide") {
      o.slide = value("--slide");
    } else if (arg == "--next") {
      o.next = value("--next");
    } else if (arg == "--fit") {
      const std::string fit = value("--fit");
      if (fit != "stretch" && fit != "fill") Fail("--fit is stretch or fill");
      o.fit = fit == "fill" ? bench::Fit::Fill : bench::Fit::Stretch;
    } else if (arg == "--idle") {
      o.idleSeconds = std::atof(value("--idle").c_str());
    } else if (arg == "--mount-ns") {
      o.mountNamespace = value("--mount-ns");
    } else if (arg == "--timeout") {
      o.timeoutSeconds = std::atof(value("--timeout").c_str());
    } else if (arg == "--marks") {
      o.marks = true;
    } else {
      Fail("unknown option " + arg);
    }
  }
  if (o.slide.empty() || o.command.empty()) {
    Fail(
        "usage: bench_show_probe --slide FILE --fit stretch|fill [--next FILE] [--idle SECONDS] "
        "[--mount-ns PATH] [--timeout SECONDS] [--marks] -- COMMAND [ARG...]");
  }
  o.command.push_back(nullptr);
  return o;
}

// A child process, ended (and waited for) when this goes.
class Child {
 public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child& operator=(Child&& other) noexcept {
    Stop();
    pid_ = other.pid_;
    other.pid_ = -1;
    return *this;
  }

  pid_t Pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 300; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) != 0) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// A fresh Xvfb; its display name once it is ready.
std::string StartServer(Child& server) {
  int fds[2];
  if (pipe(fds) < 0) Fail("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  server = Child(pid);
  const Fd reader(fds[0]);
  std::string text;
  char buffer[32];
  while (text.find('\n') == std::string::npos) {
    pollfd p{reader.Get(), POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) Fail("Xvfb reported no display");
    const ssize_t n = read(reader.Get(), buffer, sizeof buffer);
    if (n <= 0) Fail("Xvfb ended before reporting a display");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return ":" + text.substr(0, text.find('\n'));
}

// Starts the program; returns the moment of its exec. With `marksFd` >= 0
// its standard error goes there.
std::int64_t StartProgram(const Options& o, const std::string& display, Child& program, int marksFd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) Fail("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    if (marksFd >= 0 && dup2(marksFd, STDERR_FILENO) < 0) _exit(126);
    if (!o.mountNamespace.empty()) {
      const int ns = open(o.mountNamespace.c_str(), O_RDONLY | O_CLOEXEC);
      if (ns < 0 || setns(ns, CLONE_NEWNS) < 0) {
        std::perror(o.mountNamespace.c_str());
        _exit(126);
      }
    }
    setenv("DISPLAY", display.c_str(), 1);
    const std::int64_t start = NowNs();
    if (write(fds[1], &start, sizeof start) != sizeof start) _exit(126);
    execvp(o.command[0], o.command.data());
    std::perror(o.command[0]);
    _exit(127);
  }
  close(fds[1]);
  program = Child(pid);
  const Fd reader(fds[0]);
  std::int64_t start = 0;
  if (read(reader.Get(), &start, sizeof start) != sizeof start) Fail("the program did not start");
  return start;
}

// The processor time the process used so far, its ended threads included.
std::int64_t CpuNs(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) Fail("the program ended");
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  Fail("no VmHWM for the program");
}

class Watch {
 public:
  Watch(Display* display, Child& program, std::int64_t deadline)
      : display_(display),
        program_(program),
        deadline_(deadline),
        patches_(bench::SamplePatches(kScreenWidth, kScreenHeight)),
        changes_(display) {}

  // The first look from which on the screen kept showing these colours for
  // a whole second, and the program's processor time at that look. Fails
  // the run when interruptFd becomes readable meanwhile.
  struct Look {
    std::int64_t time;
    std::int64_t cpu;
  };
  Look WaitForPicture(const std::vector<bench::Colour>& expected, const char* what, int interruptFd = -1) {
    std::optional<Look> since;
    double closest = 1e9;
    for (;;) {
      if (!program_.Running()) Fail(std::string("the program ended before ") + what);
      if (interruptFd >= 0 && Readable(interruptFd)) {
        Fail(std::string("the next slide was opened before ") + what + " held");
      }
      const std::int64_t cpu = CpuNs(program_.Pid());
      const std::int64_t look = NowNs();
      const double difference = bench::WorstDifference(bench::ScreenColours(display_, patches_), expected);
      closest = std::min(closest, difference);
      if (difference <= bench::kSameSlideTolerance) {
        if (!since) since = Look{look, cpu};
        if (look - since->time >= kHoldNs) return *since;
      } else {
        since.reset();
      }
      if (look > deadline_) {
        Fail(std::string("no ") + what + " in time (closest look off by " + std::to_string(closest) + ")");
      }
      changes_.WaitAtMost(kLookInterval);
    }
  }

  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  Display* display_;
  Child& program_;
  std::int64_t deadline_;
  std::vector<bench::Patch> patches_;
  bench::ScreenChanges changes_;
};

// The start-up's marks and spans the program wrote, as figures from its
// start; other lines are passed on to this program's standard error.
void PrintMarks(int fd, std::int64_t start) {
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = text.substr(from, end - from);
    char kind[16] = {}, name[64] = {};
    long long ns = 0;
    if (std::sscanf(line.c_str(), "vitrana-%15s %63s %lld", kind, name, &ns) != 3) {
      std::fprintf(stderr, "%s\n", line.c_str());
    } else if (std::strcmp(kind, "mark") == 0) {
      std::printf("mark_%s_ms %.2f\n", name, static_cast<double>(ns - start) / 1e6);
    } else {
      std::printf("span_%s_ms %.2f\n", name, static_cast<double>(ns) / 1e6);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  const std::vector<bench::Patch> patches = bench::SamplePatches(kScreenWidth, kScreenHeight);
  const std::vector<bench::Colour> first = bench::ExpectedColours(o.slide, o.fit, kScreenWidth, kScreenHeight, patches);
  std::vector<bench::Colour> next;
  if (!o.next.empty()) {
    next = bench::ExpectedColours(o.next, o.fit, kScreenWidth, kScreenHeight, patches);
    if (bench::WorstDifference(first, next) <= 2 * bench::kSameSlideTolerance) {
      Fail("the two slides look too much alike to tell apart");
    }
  }

  // The tick of the slide timer shows as the opening of the next slide's
  // file, whichever path the program reaches it by.
  const Fd opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!o.next.empty() && inotify_add_watch(opens.Get(), o.next.c_str(), IN_OPEN) < 0) Fail("cannot watch " + o.next);

  Child server;
  const std::string name = StartServer(server);
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name.c_str()));
  if (!display) Fail("cannot connect to Xvfb at " + name);

  int marks[2] = {-1, -1};
  if (o.marks && (pipe2(marks, O_CLOEXEC) < 0 || fcntl(marks[0], F_SETFL, O_NONBLOCK) < 0)) Fail("pipe failed");
  const Fd marksReader(marks[0]);
  Child program;
  const std::int64_t start = StartProgram(o, name, program, marks[1]);
  if (marks[1] >= 0) close(marks[1]);
  const std::int64_t deadline = start + static_cast<std::int64_t>(o.timeoutSeconds * 1e9);
  Watch watch(display.get(), program, deadline);

  const auto shown = watch.WaitForPicture(first, "the first picture", o.next.empty() ? -1 : opens.Get());
  std::printf("first_ms %.1f\n", static_cast<double>(shown.time - start) / 1e6);
  std::printf("first_cpu_ms %.1f\n", static_cast<double>(shown.cpu) / 1e6);
  std::printf("peak_kb %ld\n", PeakKb(program.Pid()));
  if (o.marks) PrintMarks(marksReader.Get(), start);
  std::fflush(stdout);

  if (o.idleSeconds > 0) {
    const std::int64_t cpuBefore = CpuNs(program.Pid());
    const std::int64_t wallBefore = NowNs();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.idleSeconds));
    if (!program.Running()) Fail("the program ended while idle");
    const std::int64_t cpu = CpuNs(program.Pid()) - cpuBefore;
    const std::int64_t wall = NowNs() - wallBefore;
    std::printf("idle_cpu_pct %.4f\n", 100.0 * static_cast<double>(cpu) / static_cast<double>(wall));
  }

  if (!o.next.empty()) {
    // Sleep until the tick; the processor time is read the moment it comes.
    std::int64_t tick = 0, cpuAtTick = 0, serverCpuAtTick = 0;
    while (tick == 0) {
      if (!program.Running()) Fail("the program ended before the slide change");
      if (NowNs() > deadline) Fail("no slide change in time");
      pollfd p{opens.Get(), POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        tick = NowNs();
        cpuAtTick = CpuNs(program.Pid());
        serverCpuAtTick = CpuNs(server.Pid());
      }
    }
    char events[4096];
    while (read(opens.Get(), events, sizeof events) > 0) {
    }
    const auto changed = watch.WaitForPicture(next, "the next slide");
    const std::int64_t serverCpu = CpuNs(server.Pid()) - serverCpuAtTick;
    std::printf("change_ms %.1f\n", static_cast<double>(changed.time - tick) / 1e6);
    std::printf("change_cpu_ms %.1f\n", static_cast<double>(changed.cpu - cpuAtTick) / 1e6);
    std::printf("change_server_cpu_ms %.1f\n", static_cast<double>(serverCpu) / 1e6);
  }
  return 0;
}
