/*
 * Keeps pictures in memory row by row, top row first, and moves them to and from PNG and JPEG
 * files. Tests fill an RgbImage, by hand or through Blocks, and pass it to WriteJpeg or
 * SaveArtifact. Both JPEG writers share WriteJpegRows, which asks a callback for one row at a
 * time. While writing, libpng and libjpeg report errors by longjmp, so SavePng and WriteJpegRows
 * each call setjmp in their own frame and throw from there, and the owners of the file and library
 * structs release them.
 */
#include "rgb_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWriting(const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path);
  return file;
}

// Owns libpng's two write structs. The null error handlers leave libpng its default, which ends in
// a longjmp to png_jmpbuf.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) throw std::runtime_error("libpng: out of memory");
  }
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// libjpeg reports a failure by calling error_exit, which must not return:
// it jumps back to WriteJpeg, which throws from its own frame.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

// cinfo.err points into this same object, so an instance must stay where it was built: a copy
// would still report to the first one's errors.
struct JpegCompressor {
  jpeg_compress_struct cinfo{};
  JpegErrors errors;
  JpegCompressor() {
    // jpeg_std_error fills in the whole table, so error_exit can be replaced only after it.
    // jpeg_create_compress keeps err and reports through it, so it comes last.
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr c) {
      auto* e = reinterpret_cast<JpegErrors*>(c->err);
      (*c->err->format_message)(c, e->message);
      std::longjmp(e->jump, 1);
    };
    jpeg_create_compress(&cinfo);
  }
  ~JpegCompressor() { jpeg_destroy_compress(&cinfo); }
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  // The bytes become int before the subtraction, so a difference can be negative: with tolerance
  // 4, a channel of 40 matches 36 to 44.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {
  if (width < 0 || height < 0) throw std::invalid_argument("RgbImage: negative size");
}

Rgb RgbImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw std::out_of_range("RgbImage::at(" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                            std::to_string(width_) + "x" + std::to_string(height_));
  // Rows lie one after another: in a picture 4 wide, (1, 2) is index 2 * 4 + 1 = 9.
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void RgbImage::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("RgbImage::set");
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

// Nothing is clipped: a rectangle that leaves the picture throws from set, with the pixels before
// that point already painted. A width or height of zero paints nothing.
void RgbImage::FillRect(int x, int y, int width, int height, Rgb c) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) set(column, row, c);
}

int RgbImage::Count(int x, int y, int width, int height, Rgb c, int tolerance) const {
  int count = 0;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column)
      if (Near(at(column, row), c, tolerance)) ++count;
  return count;
}

void RgbImage::SavePng(const std::string& path) const {
  File file = OpenForWriting(path);
  PngWriter writer;
  if (setjmp(png_jmpbuf(writer.png))) throw std::runtime_error("libpng failed writing " + path);
  png_init_io(writer.png, file.get());
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  for (int row = 0; row < height_; ++row) {
    auto* line = const_cast<Rgb*>(&pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_)]);
    png_write_row(writer.png, reinterpret_cast<png_bytep>(line));
  }
  png_write_end(writer.png, nullptr);
}

Rgba RgbaImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("RgbaImage::at");
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

Rgba& RgbaImage::at(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("RgbaImage::at");
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Uses libpng's simplified API: version must be set before the first call, the header then gives
// the size, and the format set between the two calls makes libpng convert whatever the file holds
// to four bytes a pixel.
RgbaImage ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  image.format = PNG_FORMAT_RGBA;
  RgbaImage picture(static_cast<int>(image.width), static_cast<int>(image.height));
  static_assert(sizeof(Rgba) == 4, "rows are handed to libpng as they are");
  if (!png_image_finish_read(&image, nullptr, &picture.at(0, 0), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode " + path + ": " + image.message);
  }
  return picture;
}

RgbImage Blocks(int width, int height, int columns, int rows, const std::vector<Rgb>& colours) {
  if (colours.empty() || columns < 1 || rows < 1) throw std::invalid_argument("Blocks");
  RgbImage picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Multiplying before dividing lets sizes that do not divide evenly still fill every column
      // and row. In a 64x48 picture of 2 columns and 2 rows, (40, 30) gives row 30 * 2 / 48 = 1
      // and column 40 * 2 / 64 = 1, so block 3; with three colours, 3 % 3 = 0 picks the first
      // again.
      const int block = (y * rows / height) * columns + x * columns / width;
      picture.set(x, y, colours[static_cast<size_t>(block) % colours.size()]);
    }
  return picture;
}

namespace {

// Compresses height rows of width pixels, row y taken from rowAt(y, row).
void WriteJpegRows(const std::string& path, int width, int height, int quality, bool progressive,
                   const std::function<void(int y, std::vector<Rgb>& row)>& rowAt) {
  static_assert(sizeof(Rgb) == 3, "rows are handed to libjpeg as they are");
  File file = OpenForWriting(path);
  JpegCompressor jpeg;
  // Built before setjmp, because a longjmp back past its construction would skip its destructor.
  // rowAt refills this one buffer for each row.
  std::vector<Rgb> row(static_cast<size_t>(width));
  if (setjmp(jpeg.errors.jump)) throw std::runtime_error("libjpeg failed writing " + path + ": " + jpeg.errors.message);
  jpeg_stdio_dest(&jpeg.cinfo, file.get());
  jpeg.cinfo.image_width = static_cast<JDIMENSION>(width);
  jpeg.cinfo.image_height = static_cast<JDIMENSION>(height);
  jpeg.cinfo.input_components = 3;
  jpeg.cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset quality and scan
  // settings, so those calls must follow.
  jpeg_set_defaults(&jpeg.cinfo);
  jpeg_set_quality(&jpeg.cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&jpeg.cinfo);
  jpeg_start_compress(&jpeg.cinfo, TRUE);
  while (jpeg.cinfo.next_scanline < jpeg.cinfo.image_height) {
    rowAt(static_cast<int>(jpeg.cinfo.next_scanline), row);
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&jpeg.cinfo, &line, 1);
  }
  jpeg_finish_compress(&jpeg.cinfo);
  // FileCloser ignores what fclose returns, so data that cannot be written out has to be noticed
  // here.
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteJpeg(const std::string& path, const RgbImage& picture, int quality) {
  WriteJpegRows(path, picture.width(), picture.height(), quality, false, [&](int y, std::vector<Rgb>& row) {
    for (int x = 0; x < picture.width(); ++x) row[static_cast<size_t>(x)] = picture.at(x, y);
  });
}

void WriteSolidProgressiveJpeg(const std::string& path, int width, int height, Rgb colour, int quality) {
  WriteJpegRows(path, width, height, quality, true,
                [&](int, std::vector<Rgb>& row) { std::fill(row.begin(), row.end(), colour); });
}

std::string SaveArtifact(const RgbImage& picture, const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info and the stem is e2e. In Resolution's test a
  // picture named 96 becomes Resolution.At120DpiOnlyTheLabelFontsGrow-96.png; saving that name
  // again in the same test overwrites it.
  std::string stem = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("e2e");
  // Parameterised tests have "/" in their names: one file name all the same.
  std::replace(stem.begin(), stem.end(), '/', '_');
  const std::filesystem::path dir = VITRANA_ARTIFACTS_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (stem + "-" + name + ".png")).string();
  picture.SavePng(path);
  return path;
}

}  // namespace e2e
