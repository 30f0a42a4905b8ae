#include "imaging/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/decode_budget.h"
#include "imaging/pixel_layout.h"
#include "imaging/resampler.h"
#include "runtime/exceptions.h"

namespace imaging {
namespace {

constexpr std::size_t kSignatureSize = 8;

struct Input {
  std::span<const unsigned char> data;
  std::size_t position;
  char error[200];  // the library's reason, kept for the exception
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (count > input->data.size() - input->position) png_error(png, "Read Error: the data ends early");
  std::memcpy(out, input->data.data() + input->position, count);
  input->position += count;
}

// The library's default reports print to stderr; the reason goes into the
// exception instead.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  std::snprintf(input->error, sizeof input->error, "%s", message);
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// A read struct and its info, destroyed with their owner on every path.
class PngReader {
 public:
  explicit PngReader(Input& input)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, KeepError, IgnoreWarning)) {
    if (png_ == nullptr) throw EInvalidGraphic("PNG error: out of memory");
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw EInvalidGraphic("PNG error: out of memory");
    }
    png_set_read_fn(png_, &input, ReadBytes);
    // Every chunk's CRC is still checked, the image data's included, so
    // zlib's own checksum over the same bytes adds nothing but time.
    png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_structp Png() { return png_; }
  png_infop Info() { return info_; }

  // Runs `step`, which calls the library; false when the library failed.
  // The step must hold no object with a destructor (it is left by a jump).
  template <class Step>
  bool Guarded(Step&& step) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    step();
    return true;
  }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Every colour type and depth as 8-bit RGBA; the number of passes over
// the picture (more than one when it is interlaced).
int AskForRgba(png_structp png, png_infop info) {
  png_set_expand(png);  // palette to RGB, small gray to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return passes;
}

// Opaque and clear pixels, most of a typical picture, skip the products.
void RgbaToBitmapRow(std::uint8_t* row, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, row += kBytesPerPixel) {
    const unsigned r = row[0], g = row[1], b = row[2], a = row[3];
    if (a == 255) {
      PutPixel(row, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
    } else if (a == 0) {
      PutPixel(row, 0, 0, 0, 0);
    } else {
      PutPixel(row, MulDiv255(r, a), MulDiv255(g, a), MulDiv255(b, a), static_cast<std::uint8_t>(a));
    }
  }
}

}  // namespace

DecodedPicture DecodePng(std::span<const unsigned char> data, const DrawSizeFunction& drawSize,
                         const StreamFunction& stream) {
  if (data.empty()) return {};
  if (data.size() < kSignatureSize || png_sig_cmp(data.data(), 0, kSignatureSize) != 0) {
    throw EInvalidGraphic("Wrong image format");
  }
  Input input{data, 0, {}};
  PngReader reader(input);
  png_structp png = reader.Png();
  png_infop info = reader.Info();
  auto raise = [&input]() { throw EInvalidGraphic(std::string("PNG error: ") + input.error); };

  png_uint_32 width = 0, height = 0;
  int passes = 1;
  if (!reader.Guarded([&] {
        png_read_info(png, info);
        passes = AskForRgba(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
      })) {
    raise();
  }

  DecodedPicture picture;
  picture.source = {static_cast<int>(width), static_cast<int>(height)};
  const Size target = drawSize(picture.source.width, picture.source.height);
  // A few bytes can claim a huge picture: refused before anything large is
  // asked for, the rendering and (interlaced) the whole picture.
  const double oneRow = static_cast<double>(width) * kBytesPerPixel;
  const double needed = static_cast<double>(std::max(target.width, 0)) * std::max(target.height, 0) * kBytesPerPixel +
                        (passes == 1 ? oneRow : oneRow * height);
  if (needed > static_cast<double>(DecodeBudget())) throw EInvalidGraphic("PNG error: too large to decode");
  // Whether every pixel will be opaque is known only once all are decoded.
  RenderingRows rendering(picture, target, /*opaque=*/false, stream, Bitmap{});
  RowResampler resampler(picture.source, rendering.Target(), RowFormat::kBitmap);
  if (passes == 1) {
    // Each row straight into the resampler: no copy of the whole picture.
    if (!reader.Guarded([&] {
          for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = resampler.NextRow();
            png_read_row(png, row, nullptr);
            RgbaToBitmapRow(row, width);
            resampler.RowDone();
          }
          png_read_end(png, nullptr);
        })) {
      raise();
    }
    return picture;
  }

  // An interlaced picture's rows are complete only after the last pass.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  std::vector<std::uint8_t> pixels(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  if (!reader.Guarded([&] {
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
      })) {
    raise();
  }

  for (std::size_t y = 0; y < height; ++y) {
    RgbaToBitmapRow(rows[y], width);
    std::memcpy(resampler.NextRow(), rows[y], rowBytes);
    resampler.RowDone();
  }
  return picture;
}

}  // namespace imaging
