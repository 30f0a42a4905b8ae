// A line shaped again for a new caption gives exactly what laying the
// caption out afresh gives: the same box and the same pixels. When it
// cannot be sure of that it declines, and the caller lays the text out.

#include "toolkit/reshaped_line.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/toolkit/test_display.h"
#include "toolkit/graphics.h"
#include "toolkit/text_layout.h"

namespace {

struct FontCase {
  const char* name;
  int pixelHeight;
  bool bold;
};

// The clock's face and a plain one.
constexpr FontCase kFonts[] = {{"PT Sans", 53, true}, {"DejaVu Sans", 20, false}};

TFont MakeFont(const FontCase& font) {
  TFont made;
  made.SetName(font.name);
  made.SetHeight(-font.pixelHeight);
  if (font.bold) made.SetStyle({TFontStyle::fsBold});
  return made;
}

GObjectPtr<PangoLayout> LayOut(const std::string& text, const TFont& font) {
  return CreateTextLayout(text, font, /*showAccelChar=*/false);
}

using Pixels = std::vector<unsigned char>;

Pixels Render(const TextExtent& extent, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, extent.width, extent.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  Pixels pixels(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * extent.height);
  cairo_surface_destroy(surface);
  return pixels;
}

class ReshapedLineTest : public testing::Test {
 protected:
  void SetUp() override { UseTestDisplay(); }
};

// A minute of a clock and its turn to the next day: every digit, the
// separators, blanks at both ends.
TEST_F(ReshapedLineTest, ClockTextsMatchAFreshLayoutToThePixel) {
  const std::vector<std::string> captions = {
      " 15.12.26 19:20:34 ", " 15.12.26 19:20:35 ", " 15.12.26 19:20:36 ", " 15.12.26 19:20:37 ",
      " 15.12.26 19:20:38 ", " 15.12.26 19:20:39 ", " 15.12.26 19:20:40 ", " 15.12.26 19:21:11 ",
      " 31.12.26 23:59:59 ", " 01.01.27 00:00:00 ", " 07.03.24 09:05:02 ", " 18.08.88 18:48:17 ",
  };
  for (const FontCase& fontCase : kFonts) {
    SCOPED_TRACE(fontCase.name);
    const TFont font = MakeFont(fontCase);
    std::unique_ptr<ReshapedLine> line = ReshapedLine::Capture(LayOut("0123456789 .:", font).get());
    ASSERT_NE(line, nullptr);
    for (const std::string& caption : captions) {
      SCOPED_TRACE(caption);
      ASSERT_TRUE(line->Reshape(caption));
      GObjectPtr<PangoLayout> fresh = LayOut(caption, font);
      const TextExtent expected = MeasureTextLayout(fresh.get());
      const TextExtent extent = line->Extent();
      EXPECT_EQ(extent.width, expected.width);
      EXPECT_EQ(extent.height, expected.height);
      const Pixels laidOut = Render(expected, [&](cairo_t* cr) { pango_cairo_show_layout(cr, fresh.get()); });
      const Pixels reshaped = Render(expected, [&](cairo_t* cr) { line->Draw(cr); });
      EXPECT_TRUE(laidOut == reshaped);
    }
  }
}

TEST_F(ReshapedLineTest, OnlyCharactersSeenInAPlainLineAreShaped) {
  const TFont font = MakeFont(kFonts[1]);
  std::unique_ptr<ReshapedLine> line = ReshapedLine::Capture(LayOut(" 12:34 ", font).get());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->Reshape("43:21"));
  const int before = line->Extent().width;
  EXPECT_FALSE(line->Reshape(" 12:35 ")) << "5 was never seen";
  EXPECT_EQ(line->Extent().width, before) << "a refused text leaves the line as it was";
  EXPECT_FALSE(line->Reshape(""));
  EXPECT_FALSE(line->Reshape("12\xC3\xA9"));

  // Another layout of the same kind teaches its characters.
  ASSERT_TRUE(line->Absorb(LayOut("5", font).get()));
  EXPECT_TRUE(line->Reshape(" 12:35 "));
  // Letters give a run a script: signs and digits alone would be shaped
  // without one, so a line that had letters shapes only texts with letters.
  std::unique_ptr<ReshapedLine> named = ReshapedLine::Capture(LayOut("Kalvenor 1.2", font).get());
  ASSERT_NE(named, nullptr);
  EXPECT_TRUE(named->Reshape("Kalvenor 2.1"));
  EXPECT_FALSE(named->Reshape(" 1.2 "));
  EXPECT_FALSE(line->Absorb(LayOut("Kalvenor", font).get())) << "a run of another script";
  EXPECT_FALSE(line->Reshape("K"));

  // One of another font does not.
  EXPECT_FALSE(line->Absorb(LayOut("6", MakeFont(kFonts[0])).get()));
  EXPECT_FALSE(line->Reshape("6"));
}

TEST_F(ReshapedLineTest, LinesThatAreNotOnePlainRunAreNotKept) {
  const TFont font = MakeFont(kFonts[1]);
  EXPECT_EQ(ReshapedLine::Capture(LayOut("caf\xC3\xA9", font).get()), nullptr) << "beyond ASCII";
  EXPECT_EQ(ReshapedLine::Capture(LayOut("a\tb", font).get()), nullptr) << "a tab";
  EXPECT_EQ(ReshapedLine::Capture(LayOut("", font).get()), nullptr) << "nothing to shape";
  EXPECT_EQ(ReshapedLine::Capture(CreateTextLayout("R&D", font, /*showAccelChar=*/true).get()), nullptr)
      << "an underlined accelerator";
}

}  // namespace
