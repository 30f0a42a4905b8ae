// A label's box follows its text as drawn.

#include "toolkit/label.h"

#include <gtest/gtest.h>

#include "tests/unit/toolkit/test_display.h"
#include "toolkit/form.h"

namespace {

class TTestForm : public TForm {
 public:
  using TForm::TForm;
  const char* ClassName() const override { return "TTestForm"; }
};

class Label : public testing::Test {
 protected:
  void SetUp() override { UseTestDisplay(); }

  // The box of a label with that caption.
  TRect Box(const std::string& caption, bool showAccelChar = true) {
    auto* label = new TLabel(&form_);
    label->Font().SetName("DejaVu Sans");
    label->Font().SetHeight(-20);
    label->SetShowAccelChar(showAccelChar);
    label->SetLeft(7);
    label->SetTop(9);
    label->SetCaption(caption);
    return label->BoundsRect();
  }

  TTestForm form_{nullptr};
};

TEST_F(Label, AutoSizeMeasuresTheWholeCaption) {
  const TRect x = Box("x");
  EXPECT_EQ(x.Left, 7);
  EXPECT_EQ(x.Top, 9);
  EXPECT_GT(x.Width, 0);
  EXPECT_GE(x.Height, 20) << "a line is at least the character height";
  EXPECT_GT(Box(" x ").Width, x.Width) << "blanks at either end count";
  EXPECT_EQ(Box(" x ").Height, x.Height);
  const TRect empty = Box("");
  EXPECT_EQ(empty.Width, 1);
  EXPECT_EQ(empty.Height, 1);
}

TEST_F(Label, AcceleratorMarkersTakeNoRoom) {
  EXPECT_EQ(Box("R&D").Width, Box("RD", false).Width);
  EXPECT_EQ(Box("a&&b").Width, Box("a&b", false).Width);
  EXPECT_GT(Box("a&&b").Width, Box("ab").Width);
  EXPECT_EQ(Box("<b>x</b>").Width, Box("<b>x</b>", false).Width) << "no markup is read";
  EXPECT_GT(Box("<b>x</b>").Width, Box("x").Width);
}

TEST_F(Label, SizeFollowsFontAndWaitsForLoading) {
  auto* label = new TLabel(&form_);
  label->BeginLoading();
  label->SetCaption("Kalvenor 1.2");
  label->Font().SetHeight(-21);
  EXPECT_EQ(label->Width(), 1) << "not measured while loading";
  label->Loaded();
  const TRect small = label->BoundsRect();
  EXPECT_GT(small.Width, 1);
  label->Font().SetHeight(-42);
  EXPECT_GT(label->Width(), small.Width * 3 / 2);
  EXPECT_GT(label->Height(), small.Height * 3 / 2);
  label->SetAutoSize(false);
  label->SetCaption("K");
  EXPECT_GT(label->Width(), small.Width) << "without AutoSize the box stays";
}

// A label whose caption keeps changing, as the clock's does every second,
// has at each step the box a new label with that caption gets: the kept
// layout takes each new text as a fresh one would, accelerators and other
// characters included.
TEST_F(Label, ChangingCaptionKeepsTheBoxOfAFreshLabel) {
  auto* label = new TLabel(&form_);
  label->Font().SetName("DejaVu Sans");
  label->Font().SetHeight(-20);
  label->SetLeft(7);
  label->SetTop(9);
  const char* captions[] = {" 15.12.26 19:20:34 ",
                            " 15.12.26 19:20:35 ",
                            " 43:21 ",
                            "R&D",
                            " 19:20:34 ",
                            "a&&b",
                            "caf\xC3\xA9 12",
                            " 12:34 ",
                            "",
                            " 11.11.11 11:11:11 "};
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    label->SetCaption(caption);
    const TRect fresh = Box(caption);
    EXPECT_EQ(label->Width(), fresh.Width);
    EXPECT_EQ(label->Height(), fresh.Height);
  }
}

}  // namespace
