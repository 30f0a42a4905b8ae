// Watches of X errors, nested over two connections to one display (the
// program's and the one its slides' strips may go through): each error
// reaches the watch of its own connection and request, whichever watch is
// innermost.

// GoogleTest before Xlib's macros (None, Bool).
#include <gtest/gtest.h>
// clang-format off
#include "toolkit/x_error_watch.h"
// clang-format on
#include <gdk/gdkx.h>

#include "tests/unit/toolkit/test_display.h"

namespace {

// A request that fails with BadDrawable: a graphics context for no drawable.
void FailOneRequest(Display* display) {
  GC gc = XCreateGC(display, 0x3FFFFFFF, 0, nullptr);
  if (gc != nullptr) XFreeGC(display, gc);
}

class XErrorWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestDisplay();
    first_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    second_ = XOpenDisplay(DisplayString(first_));
    ASSERT_NE(second_, nullptr);
  }
  void TearDown() override {
    if (second_ != nullptr) XCloseDisplay(second_);
  }

  Display* first_ = nullptr;
  Display* second_ = nullptr;
};

TEST_F(XErrorWatchTest, ErrorsReachTheWatchOfTheirOwnConnection) {
  XErrorWatch outer(first_);
  XErrorWatch inner(second_);
  FailOneRequest(first_);
  XSync(first_, False);  // the first connection's error comes while the inner watch is innermost
  EXPECT_EQ(inner.End(), 0);
  EXPECT_EQ(outer.End(), BadDrawable);
}

TEST_F(XErrorWatchTest, AnInnerWatchKeepsOnlyTheErrorsOfItsOwnRequests) {
  XErrorWatch outer(second_);
  FailOneRequest(second_);  // before the inner watch began
  XErrorWatch inner(second_);
  FailOneRequest(second_);
  const int innerError = inner.End();
  EXPECT_EQ(innerError, BadDrawable);
  EXPECT_EQ(outer.End(), BadDrawable);
}

}  // namespace
