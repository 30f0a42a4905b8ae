// Saves what an X screen shows as a PNG: screenshot OUTPUT.png
// (the screen of DISPLAY). Used by the demo when it runs on a virtual screen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a display, image or file that
// failed to open never reaches these closers.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes the image from top to bottom as 8-bit RGB without alpha, converting one row at a time.
// False means that the file could not be opened or that libpng reported an error.
bool WritePng(const char* path, const XImage& image) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a fatal error by jumping back to this point, so it has to be set before the
  // first call that writes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One buffer serves all rows: 3 bytes for each pixel and no padding, as libpng expects for this
  // colour type.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // XGetPixel allows for the image's own depth and byte order. It takes a non-const pointer
      // but only reads, hence the cast.
      const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
      // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: a pixel of
      // 0x336699 gives the bytes 33, 66, 99.
      row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>((pixel >> 16) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>((pixel >> 8) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Exit status 2 is for a wrong argument count, 1 for a display, capture or save that failed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot OUTPUT.png\n");
    return 2;
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "screenshot: cannot open the X display\n");
    return 1;
  }
  Screen* screen = DefaultScreenOfDisplay(display.get());
  // The root window covers the whole screen, so its image takes in the windows shown on it.
  // ZPixmap with AllPlanes gives complete pixel values, which WritePng then splits.
  std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display.get(), RootWindowOfScreen(screen), 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                static_cast<unsigned>(HeightOfScreen(screen)), AllPlanes, ZPixmap));
  if (!image || !WritePng(argv[1], *image)) {
    std::fprintf(stderr, "screenshot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
