// A rendering streamed into an X pixmap on a real display: every strip lands
// at its rows, the last short one included, and a display that fails the
// requests fails the load with its reason instead of showing half a slide.

// GoogleTest before Xlib's macros (None, Bool).
#include <gtest/gtest.h>
// clang-format off
#include "toolkit/pixmap_stream.h"
// clang-format on
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cstring>
#include <string>

#include "runtime/exceptions.h"
#include "tests/unit/toolkit/test_display.h"

namespace {

// A different word for every pixel, alpha included.
std::uint32_t PixelAt(int x, int y) {
  return 0x80000000u | static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
}

// Rows of `extent` through the stream, as a decoder gives them.
void WriteRows(PixmapStream& stream, imaging::Size extent) {
  for (int y = 0; y < extent.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(stream.Row(y));
    for (int x = 0; x < extent.width; ++x) row[x] = PixelAt(x, y);
    stream.Finished(y);
  }
}

class PixmapStreamTest : public testing::Test {
 protected:
  void SetUp() override { UseTestDisplay(); }
};

// Both formats a rendering can take: with alpha (32 bits a pixel), or, for
// an opaque one, the screen's own (24 bits: the same colours, no alpha to
// blend).
struct StreamFormat {
  const char* name;
  bool opaque;
  int depth;
  cairo_content_t content;
  std::uint32_t kept;  // the bits of each word the pixmap keeps
};

constexpr StreamFormat kFormats[] = {
    {"with alpha", false, 32, CAIRO_CONTENT_COLOR_ALPHA, 0xFFFFFFFFu},
    {"opaque", true, 24, CAIRO_CONTENT_COLOR, 0x00FFFFFFu},
};

TEST_F(PixmapStreamTest, EveryStripLandsAtItsRowsInEitherFormat) {
  const imaging::Size extent{37, 75};  // two whole strips of 32 rows and a short one
  for (const StreamFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    std::unique_ptr<PixmapStream> stream = PixmapStream::Open(extent, format.opaque);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Opaque(), format.opaque);
    EXPECT_EQ(cairo_surface_get_content(stream->Surface()), format.content);
    WriteRows(*stream, extent);
    stream->ConfirmArrival();

    Display* display = cairo_xlib_surface_get_display(stream->Surface());
    XImage* image = XGetImage(display, cairo_xlib_surface_get_drawable(stream->Surface()), 0, 0, extent.width,
                              extent.height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, format.depth);
    int wrong = 0;
    for (int y = 0; y < extent.height; ++y) {
      for (int x = 0; x < extent.width; ++x) wrong += XGetPixel(image, x, y) != (PixelAt(x, y) & format.kept);
    }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PixmapStreamTest, DisplayThatFailsTheRowsFailsTheLoadWithItsReason) {
  const imaging::Size extent{16, 40};
  std::unique_ptr<PixmapStream> stream = PixmapStream::Open(extent);
  ASSERT_NE(stream, nullptr);
  Display* display = cairo_xlib_surface_get_display(stream->Surface());
  const Drawable pixmap = cairo_xlib_surface_get_drawable(stream->Surface());
  XFreePixmap(display, pixmap);  // gone before the first strip is sent
  WriteRows(*stream, extent);

  try {
    stream->ConfirmArrival();
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& e) {
    EXPECT_NE(e.Message().find("The display could not take the picture: BadDrawable"), std::string::npos)
        << e.Message();
  }
  // Dropped, the stream frees the pixmap the display no longer has: an
  // error nobody watched would end the program here.
  stream.reset();
}

}  // namespace
