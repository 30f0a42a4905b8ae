// A rendering streamed into an X pixmap on a real display: every strip lands
// at its rows, the last short one included, and a display that fails the
// requests fails the load with its reason instead of showing half a slide;
// the same whether the decoder's thread sends the strips or a thread of
// their own does, over a second connection.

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

// Who sends the strips: the decoder's thread, or a thread of their own
// (offered before the first row, as the decoder offers it).
enum class Sender { kDecoderThread, kOwnThread };

class PixmapStreamTest : public testing::TestWithParam<Sender> {
 protected:
  void SetUp() override { UseTestDisplay(); }

  std::unique_ptr<PixmapStream> Open(imaging::Size extent, bool opaque = false) {
    std::unique_ptr<PixmapStream> stream = PixmapStream::Open(extent, opaque);
    if (stream && GetParam() == Sender::kOwnThread) {
      stream->OfferSecondCore();
      EXPECT_TRUE(stream->SendsFromSecondThread());
    }
    return stream;
  }
};

INSTANTIATE_TEST_SUITE_P(BothSenders, PixmapStreamTest, testing::Values(Sender::kDecoderThread, Sender::kOwnThread),
                         [](const testing::TestParamInfo<Sender>& param) {
                           return param.param == Sender::kOwnThread ? std::string("OwnThread")
                                                                    : std::string("DecoderThread");
                         });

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

TEST_P(PixmapStreamTest, EveryStripLandsAtItsRowsInEitherFormat) {
  // More strips of 32 rows than the sending thread has rooms, and a short one.
  const imaging::Size extent{37, 203};
  for (const StreamFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    std::unique_ptr<PixmapStream> stream = Open(extent, format.opaque);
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

TEST_P(PixmapStreamTest, DisplayThatFailsTheRowsFailsTheLoadWithItsReason) {
  const imaging::Size extent{16, 40};
  std::unique_ptr<PixmapStream> stream = Open(extent);
  ASSERT_NE(stream, nullptr);
  Display* display = cairo_xlib_surface_get_display(stream->Surface());
  const Drawable pixmap = cairo_xlib_surface_get_drawable(stream->Surface());
  XFreePixmap(display, pixmap);  // gone before the first strip is sent
  XSync(display, False);         // for the second connection too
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

// A decode that fails halfway drops its stream with strips still on their
// way: the sending thread stops and nothing is left to fail later.
TEST_P(PixmapStreamTest, LoadDroppedHalfwayLeavesNothingBehind) {
  const imaging::Size extent{64, 400};
  std::unique_ptr<PixmapStream> stream = Open(extent);
  ASSERT_NE(stream, nullptr);
  Display* display = cairo_xlib_surface_get_display(stream->Surface());
  for (int y = 0; y < extent.height / 2; ++y) {
    std::memset(stream->Row(y), 0x40, static_cast<std::size_t>(extent.width) * 4);
    stream->Finished(y);
  }
  stream.reset();
  XSync(display, False);  // an error of the dropped load would come here and end the test

  // The next load goes as well as ever.
  std::unique_ptr<PixmapStream> next = Open({8, 40});
  ASSERT_NE(next, nullptr);
  WriteRows(*next, {8, 40});
  next->ConfirmArrival();
}

}  // namespace
