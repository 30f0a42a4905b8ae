// The real window description, as embedded in the program: every stored
// value in its order, and the window it builds, class defaults included.

#include "toolkit/form_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/exceptions.h"
#include "tests/unit/toolkit/test_display.h"
#include "toolkit/form_loader.h"
#include "toolkit/resource.h"
#include "ui/unit1.h"

namespace {

using form_description::Identifier;
using form_description::PictureFile;
using form_description::Set;
using form_description::Value;

// The properties are a vector of pairs, not a map, because the description is compared position by
// position: a value that moved within its section counts as a difference.
struct StoredComponent {
  std::string name;
  std::string className;
  std::vector<std::pair<std::string, Value>> properties;
};

// Wraps a bare word as an Identifier, while Text makes a std::string of a quoted one. The table
// uses it for enum constants, colours, booleans and handler names alike.
Value Name(const char* name) { return Identifier{name}; }
Value Text(const char* text) { return std::string(text); }
// The parameter widens the table's int literals to long long, so each number enters Value as the
// same type.
Value Number(long long number) { return number; }

// Holds only what is stored, so a property that is absent here is left to its class default:
// Timer2 has no Interval and Label2 no Transparent, and the LoadedWindow tests expect 1000 and
// true for them. A value added to or removed from the form's description must change here too, at
// the same position.
const std::vector<StoredComponent> kStored = {
    {"Form1",
     "TForm1",
     {{"Cursor", Name("crNone")},
      {"Left", Number(508)},
      {"Height", Number(258)},
      {"Top", Number(250)},
      {"Width", Number(338)},
      {"BorderStyle", Name("bsNone")},
      {"Caption", Text("Vitrana | 1.23.7.31")},
      {"ClientHeight", Number(258)},
      {"ClientWidth", Number(338)},
      {"Icon", PictureFile{"TIcon", "form1_icon.ico"}},
      {"OnCreate", Name("FormCreate")},
      {"OnKeyPress", Name("FormKeyPress")},
      {"Position", Name("poScreenCenter")},
      {"LCLVersion", Text("2.0.0.4")}}},
    {"Image1",
     "TImage",
     {{"Cursor", Name("crNone")},
      {"Left", Number(0)},
      {"Height", Number(90)},
      {"Top", Number(0)},
      {"Width", Number(90)},
      {"Stretch", Name("true")}}},
    {"Label1",
     "TLabel",
     {{"Left", Number(0)},
      {"Height", Number(36)},
      {"Top", Number(220)},
      {"Width", Number(78)},
      {"Caption", Text("Label1")},
      {"Color", Name("clWhite")},
      {"Font.Color", Name("clGray")},
      {"Font.Height", Number(-27)},
      {"Font.Name", Text("PT Sans")},
      {"Font.Style", Set{{"fsBold"}}},
      {"ParentColor", Name("false")},
      {"ParentFont", Name("false")},
      {"Transparent", Name("false")},
      {"Visible", Name("false")}}},
    {"Image3",
     "TImage",
     {{"Left", Number(244)},
      {"Height", Number(90)},
      {"Top", Number(0)},
      {"Width", Number(90)},
      {"Picture", PictureFile{"TPortableNetworkGraphic", "logo_shadow.png"}},
      {"Proportional", Name("true")}}},
    {"Image2",
     "TImage",
     {{"Left", Number(244)},
      {"Height", Number(90)},
      {"Top", Number(0)},
      {"Width", Number(90)},
      {"Picture", PictureFile{"TPortableNetworkGraphic", "logo.png"}},
      {"Proportional", Name("true")}}},
    {"Label2",
     "TLabel",
     {{"Left", Number(191)},
      {"Height", Number(30)},
      {"Top", Number(220)},
      {"Width", Number(143)},
      {"Caption", Text("Kalvenor")},
      {"Font.Color", Name("clWhite")},
      {"Font.Height", Number(-21)},
      {"Font.Name", Text("Sans")},
      {"ParentColor", Name("false")},
      {"ParentFont", Name("false")},
      {"Visible", Name("false")}}},
    {"Timer1",
     "TTimer",
     {{"Interval", Number(15000)}, {"OnTimer", Name("Timer1Timer")}, {"Left", Number(8)}, {"Top", Number(104)}}},
    {"Timer2", "TTimer", {{"OnTimer", Name("Timer2Timer")}, {"Left", Number(48)}, {"Top", Number(104)}}},
};

// The view points into the resource's own bytes and carries their length, so nothing is copied and
// no terminating zero is needed. A missing resource gives an empty view.
std::string_view EmbeddedDescription() {
  const Resource* resource = FindResource("TForm1.form");
  if (resource == nullptr) return {};
  return {reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size()};
}

// Both size checks are ASSERTs because the loops index the two lists side by side; with unequal
// sizes, one of them would be read past its end.
TEST(WindowDescription, StoresEveryValueInOrder) {
  const std::string_view text = EmbeddedDescription();
  ASSERT_FALSE(text.empty()) << "TForm1.form is not embedded";
  const form_description::Document document = form_description::Parse(text);
  ASSERT_EQ(document.components.size(), kStored.size());
  for (std::size_t i = 0; i < kStored.size(); ++i) {
    const auto& stored = document.components[i];
    SCOPED_TRACE(kStored[i].name);
    EXPECT_EQ(stored.name, kStored[i].name);
    EXPECT_EQ(stored.className, kStored[i].className);
    ASSERT_EQ(stored.properties.size(), kStored[i].properties.size());
    for (std::size_t p = 0; p < stored.properties.size(); ++p) {
      EXPECT_EQ(stored.properties[p].name, kStored[i].properties[p].first);
      // Comparing inside EXPECT_TRUE means a failure prints the property's name, not the two
      // values.
      EXPECT_TRUE(stored.properties[p].value == kStored[i].properties[p].second) << stored.properties[p].name;
    }
  }
}

// Each text breaks a single rule: a property ahead of its section, a header without its colon, an
// open quote, a property without a value, a number with letters after it, an open set, and no text
// at all. All must end in EReadError, not in a partly filled document.
TEST(WindowDescription, ReaderRefusesWhatItDoesNotKnow) {
  const char* const broken[] = {
      "Caption = \"before any section\"\n",
      "[Form1 TForm1]\n",
      "[Form1: TForm1]\nCaption = \"unterminated\n",
      "[Form1: TForm1]\nCaption\n",
      "[Form1: TForm1]\nLeft = 12px\n",
      "[Form1: TForm1]\nFont.Style = [fsBold\n",
      "",
  };
  for (const char* text : broken) {
    EXPECT_THROW(form_description::Parse(text), EReadError) << text;
  }
}

// Builds a new form from the embedded description for each test, so a test may not rely on what
// another did to it. The test bodies only read the state that loading leaves, without running the
// main loop.
class LoadedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because GTK needs its display before the form and its controls are made. The
    // server is started once per process, so calling this for each test is fine.
    UseTestDisplay();
    form_ = std::make_unique<TForm1>(nullptr);
    LoadFormDescription(*form_, EmbeddedDescription());
  }
  // The form is constructed with a null owner, so this pointer is what deletes it after each test.
  std::unique_ptr<TForm1> form_;
};

// Left and Top remain 508 and 250 although Position is poScreenCenter. Centred on the 800 x 600
// test server, the form would be at 231, 171, so this also pins down that loading alone does not
// centre it.
TEST_F(LoadedWindow, FormTakesItsStoredValues) {
  const TForm1& form = *form_;
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Cursor(), TCursor::crNone);
  EXPECT_EQ(form.Left(), 508);
  EXPECT_EQ(form.Top(), 250);
  EXPECT_EQ(form.Width(), 338);
  EXPECT_EQ(form.Height(), 258);
  EXPECT_EQ(form.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(form.Caption(), "Vitrana | 1.23.7.31");
  EXPECT_EQ(form.Position(), TPosition::poScreenCenter);
  // This value and the next three, Color, Scaled and Visible, are not stored for Form1; they are
  // class defaults.
  EXPECT_EQ(form.WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(form.Color(), clDefault);
  EXPECT_TRUE(form.Scaled());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.OnCreate);
  EXPECT_TRUE(form.OnKeyPress);
}

TEST_F(LoadedWindow, ComponentsAreCreatedAndStackedInStoredOrder) {
  const TForm1& form = *form_;
  ASSERT_NE(form.Image1, nullptr);
  ASSERT_NE(form.Image2, nullptr);
  ASSERT_NE(form.Image3, nullptr);
  ASSERT_NE(form.Label1, nullptr);
  ASSERT_NE(form.Label2, nullptr);
  ASSERT_NE(form.Timer1, nullptr);
  ASSERT_NE(form.Timer2, nullptr);
  // The timers are absent because they are components but not controls. Image3 and Image2 share
  // the same bounds, so their order decides which picture covers the other.
  const std::vector<TControl*> stacking = {form.Image1, form.Label1, form.Image3, form.Image2, form.Label2};
  EXPECT_EQ(form.Controls(), stacking);
  std::vector<std::string> created;
  for (const auto& component : form.Components()) created.push_back(component->Name());
  EXPECT_EQ(created, (std::vector<std::string>{"Image1", "Label1", "Image3", "Image2", "Label2", "Timer1", "Timer2"}));
}

TEST_F(LoadedWindow, ImagesTakeStoredValuesAndClassDefaults) {
  struct Expected {
    TImage* image;
    TRect bounds;
    bool stretch, proportional;
    TCursor cursor;
    int pictureWidth, pictureHeight;
  };
  // The bounds read left, top, width, height: a width of 90 at 244 stays 90, not a right edge of
  // 334. Image1 stores no picture, hence 0 x 0, and the logos get crDefault, not the form's
  // crNone. Fitting 800 x 260 into 90 x 90 takes the smaller factor, 90 / 800 = 0.1125, and 260 *
  // 0.1125 = 29.25 gives the height of 29 checked last.
  const Expected images[] = {
      {form_->Image1, {0, 0, 90, 90}, true, false, TCursor::crNone, 0, 0},
      {form_->Image3, {244, 0, 90, 90}, false, true, TCursor::crDefault, 800, 260},
      {form_->Image2, {244, 0, 90, 90}, false, true, TCursor::crDefault, 800, 260},
  };
  for (const Expected& expected : images) {
    SCOPED_TRACE(expected.image->Name());
    EXPECT_EQ(expected.image->BoundsRect(), expected.bounds);
    EXPECT_EQ(expected.image->Stretch(), expected.stretch);
    EXPECT_EQ(expected.image->Proportional(), expected.proportional);
    EXPECT_FALSE(expected.image->Center());
    EXPECT_TRUE(expected.image->Visible());
    EXPECT_EQ(expected.image->Cursor(), expected.cursor);
    EXPECT_EQ(expected.image->Picture().Width(), expected.pictureWidth);
    EXPECT_EQ(expected.image->Picture().Height(), expected.pictureHeight);
  }
  // The logos fit their design box at 90 x 29, at its top.
  EXPECT_EQ(form_->Image2->Picture().DrawSize(), (imaging::Size{90, 29}));
}

TEST_F(LoadedWindow, LabelsTakeStoredValuesAndClassDefaults) {
  TLabel& clock = *form_->Label1;
  EXPECT_EQ(clock.Left(), 0);
  EXPECT_EQ(clock.Top(), 220);
  EXPECT_EQ(clock.Caption(), "Label1");
  EXPECT_EQ(clock.Color(), clWhite);
  EXPECT_FALSE(clock.Transparent());
  EXPECT_EQ(clock.Font().Color(), clGray);
  EXPECT_EQ(clock.Font().Height(), -27);
  // The size is in points at 96 pixels per inch: 27 * 72 / 96 = 20.25, rounded to 20. For the
  // badge below, 21 * 72 / 96 = 15.75 becomes 16.
  EXPECT_EQ(clock.Font().Size(), 20);
  EXPECT_EQ(clock.Font().Name(), "PT Sans");
  EXPECT_TRUE(clock.Font().Bold());
  EXPECT_EQ(clock.Cursor(), TCursor::crDefault);

  TLabel& badge = *form_->Label2;
  EXPECT_EQ(badge.Left(), 191);
  EXPECT_EQ(badge.Top(), 220);
  EXPECT_EQ(badge.Caption(), "Kalvenor");
  // Label2 stores neither Color nor Transparent, so these two are defaults, in contrast to the
  // clock's stored clWhite and false.
  EXPECT_EQ(badge.Color(), clNone);
  EXPECT_TRUE(badge.Transparent());
  EXPECT_EQ(badge.Font().Color(), clWhite);
  EXPECT_EQ(badge.Font().Height(), -21);
  EXPECT_EQ(badge.Font().Size(), 16);
  EXPECT_EQ(badge.Font().Name(), "Sans");
  EXPECT_FALSE(badge.Font().Bold());
  EXPECT_EQ(badge.Cursor(), TCursor::crDefault);

  // AutoSize and ShowAccelChar are defaults for both labels. The measured size depends on the
  // fonts installed, so only a lower bound is checked.
  for (TLabel* label : {&clock, &badge}) {
    SCOPED_TRACE(label->Name());
    EXPECT_FALSE(label->Visible());
    EXPECT_TRUE(label->AutoSize());
    EXPECT_TRUE(label->ShowAccelChar());
    // The box follows the text, not the designer's stored size.
    EXPECT_GT(label->Width(), 1);
    EXPECT_GT(label->Height(), 1);
  }
}

TEST_F(LoadedWindow, TimersRunWithTheirIntervalsAndHandlers) {
  EXPECT_EQ(form_->Timer1->Interval(), 15000);
  // Timer2 stores no Interval, so this is the class default; Enabled is a default for both timers.
  EXPECT_EQ(form_->Timer2->Interval(), 1000);
  for (TTimer* timer : {form_->Timer1, form_->Timer2}) {
    EXPECT_TRUE(timer->Enabled());
    EXPECT_TRUE(timer->OnTimer);
  }
}

}  // namespace
