#include "bench/screen_samples.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace bench {
namespace {

// Columns and rows of the patches, as fractions of the screen: right of the
// clock's widest box, below the logo, above the badge.
constexpr double kColumns[] = {0.40, 0.50, 0.60, 0.70, 0.80, 0.88};
constexpr double kRows[] = {0.20, 0.35, 0.50, 0.65, 0.80, 0.92};

// A decoded slide, reduced by a power of two while decoding so that it is
// still at least as wide as the screen: enough to know each patch's mean.
struct Picture {
  int width = 0;
  int height = 0;
  double scale = 1;  // picture pixels per slide pixel
  std::vector<unsigned char> rgb;
};

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The benchmark cannot go on without its reference picture.
[[noreturn]] void ExitOnJpegError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  std::fprintf(stderr, "bench: reading a slide: %s\n", message);
  std::exit(1);
}

struct Decompressor {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  Decompressor() {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = ExitOnJpegError;
    jpeg_create_decompress(&info);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

Picture Decode(const std::string& path, int screenWidth) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open " + path);
  Decompressor d;
  jpeg_stdio_src(&d.info, file.get());
  jpeg_read_header(&d.info, TRUE);
  unsigned denominator = 1;
  while (denominator < 8 && d.info.image_width / (denominator * 2) >= static_cast<unsigned>(screenWidth)) {
    denominator *= 2;
  }
  d.info.scale_num = 1;
  d.info.scale_denom = denominator;
  d.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d.info);
  Picture picture;
  picture.width = static_cast<int>(d.info.output_width);
  picture.height = static_cast<int>(d.info.output_height);
  picture.scale = static_cast<double>(d.info.output_width) / d.info.image_width;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = picture.rgb.data() + static_cast<std::size_t>(d.info.output_scanline) * picture.width * 3;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return picture;
}

// Where screen pixel x of a screen side falls on a slide side, in slide pixels.
struct Mapping {
  double scaleX, scaleY;    // screen pixels per slide pixel
  double offsetX, offsetY;  // screen position of the slide's corner
};

Mapping MapSlide(Fit fit, int slideWidth, int slideHeight, int screenWidth, int screenHeight) {
  const double sx = static_cast<double>(screenWidth) / slideWidth;
  const double sy = static_cast<double>(screenHeight) / slideHeight;
  if (fit == Fit::Stretch) return {sx, sy, 0, 0};
  const double s = std::max(sx, sy);
  return {s, s, (screenWidth - slideWidth * s) / 2, (screenHeight - slideHeight * s) / 2};
}

Colour MeanOver(const Picture& picture, double left, double top, double right, double bottom) {
  const int x0 = std::clamp(static_cast<int>(std::lround(left)), 0, picture.width - 1);
  const int y0 = std::clamp(static_cast<int>(std::lround(top)), 0, picture.height - 1);
  const int x1 = std::clamp(static_cast<int>(std::lround(right)), x0 + 1, picture.width);
  const int y1 = std::clamp(static_cast<int>(std::lround(bottom)), y0 + 1, picture.height);
  double sum[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y) {
    const unsigned char* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x0) * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  }
  const double n = static_cast<double>(x1 - x0) * (y1 - y0);
  return {sum[0] / n, sum[1] / n, sum[2] / n};
}

int ChannelShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

std::vector<Patch> SamplePatches(int screenWidth, int screenHeight) {
  std::vector<Patch> patches;
  for (double row : kRows) {
    for (double column : kColumns) {
      patches.push_back({static_cast<int>(column * screenWidth), static_cast<int>(row * screenHeight)});
    }
  }
  return patches;
}

std::vector<Colour> ExpectedColours(const std::string& file, Fit fit, int screenWidth, int screenHeight,
                                    const std::vector<Patch>& patches) {
  const Picture picture = Decode(file, screenWidth);
  const Mapping m = MapSlide(fit, static_cast<int>(std::lround(picture.width / picture.scale)),
                             static_cast<int>(std::lround(picture.height / picture.scale)), screenWidth, screenHeight);
  std::vector<Colour> colours;
  for (const Patch& p : patches) {
    // The patch's square on the slide, then on the reduced picture.
    const double left = (p.x - m.offsetX) / m.scaleX * picture.scale;
    const double right = (p.x + kPatchSize - m.offsetX) / m.scaleX * picture.scale;
    const double top = (p.y - m.offsetY) / m.scaleY * picture.scale;
    const double bottom = (p.y + kPatchSize - m.offsetY) / m.scaleY * picture.scale;
    colours.push_back(MeanOver(picture, left, top, right, bottom));
  }
  return colours;
}

std::vector<Colour> ScreenColours(Display* display, const std::vector<Patch>& patches) {
  // One request for each row of patches: the strip from its first patch to
  // its last, so that a look costs the server a few round trips only.
  const Window root = DefaultRootWindow(display);
  std::vector<Colour> colours(patches.size());
  std::vector<bool> done(patches.size(), false);
  for (std::size_t first = 0; first < patches.size(); ++first) {
    if (done[first]) continue;
    const int y = patches[first].y;
    int left = patches[first].x, right = patches[first].x;
    for (const Patch& p : patches) {
      if (p.y != y) continue;
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
    std::unique_ptr<XImage, ImageDeleter> strip(XGetImage(
        display, root, left, y, static_cast<unsigned>(right - left + kPatchSize), kPatchSize, AllPlanes, ZPixmap));
    if (!strip) throw std::runtime_error("cannot read the screen");
    const int shifts[3] = {ChannelShift(strip->red_mask), ChannelShift(strip->green_mask),
                           ChannelShift(strip->blue_mask)};
    for (std::size_t i = first; i < patches.size(); ++i) {
      if (patches[i].y != y) continue;
      double sum[3] = {0, 0, 0};
      for (int dy = 0; dy < kPatchSize; ++dy) {
        for (int dx = 0; dx < kPatchSize; ++dx) {
          const unsigned long pixel = XGetPixel(strip.get(), patches[i].x - left + dx, dy);
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<double>((pixel >> shifts[c]) & 0xFF);
        }
      }
      const double n = kPatchSize * kPatchSize;
      colours[i] = {sum[0] / n, sum[1] / n, sum[2] / n};
      done[i] = true;
    }
  }
  return colours;
}

double WorstDifference(const std::vector<Colour>& seen, const std::vector<Colour>& expected) {
  double worst = 0;
  for (std::size_t i = 0; i < seen.size() && i < expected.size(); ++i) {
    worst = std::max({worst, std::abs(seen[i].red - expected[i].red), std::abs(seen[i].green - expected[i].green),
                      std::abs(seen[i].blue - expected[i].blue)});
  }
  return worst;
}

}  // namespace bench
