// A form on a real display: what it paints, where it goes, how it scales.

#include "toolkit/form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/exceptions.h"
#include "tests/unit/toolkit/test_display.h"
#include "toolkit/application.h"
#include "toolkit/default_icons.h"
#include "toolkit/form_loader.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/resource.h"
#include "toolkit/screen.h"

namespace {

class TTestForm : public TForm {
 public:
  using TForm::TForm;
  const char* ClassName() const override { return "TTestForm"; }
};

// A window of a stored description: a logo and a badge, as the program's.
class TDescribedForm : public TForm {
 public:
  explicit TDescribedForm(TComponent* owner) : TForm(owner) {
    PublishField("Logo", Logo);
    PublishField("Badge", Badge);
  }
  const char* ClassName() const override { return "TDescribedForm"; }
  TImage* Logo = nullptr;
  TLabel* Badge = nullptr;
};

std::string LogoAndBadge(const char* logoFile) {
  return std::string(
             "[Described: TDescribedForm]\nWidth = 640\nHeight = 480\n\n[Logo: TImage]\nWidth = 90\n"
             "Height = 90\nPicture = TPortableNetworkGraphic ") +
         logoFile +
         "\nProportional = true\n\n[Badge: TLabel]\nCaption = \"Kalvenor\"\nFont.Height = -21\n"
         "Font.Name = \"Sans\"\n";
}

// What the program's start-up does to them: a longer caption, a larger
// font, the logo at half its size.
void LayOut(TDescribedForm& form) {
  form.Badge->SetCaption("Kalvenor 12.4");
  form.Badge->Font().SetSize(40);
  form.Logo->SetBounds({10, 20, 400, 130});
}

// PNG (or JPEG) bytes of a w x h picture of one colour, 0xRRGGBBAA.
std::vector<unsigned char> SolidPicture(const char* type, int w, int h, guint32 rgba) {
  const bool alpha = std::string(type) == "png";
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
  gdk_pixbuf_fill(pixbuf.get(), rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, nullptr, nullptr));
  std::vector<unsigned char> bytes(buffer, buffer + size);
  g_free(buffer);
  return bytes;
}

std::vector<unsigned char> SolidPng(int w, int h, guint32 rgba) { return SolidPicture("png", w, h, rgba); }

// Loads `bytes` as the picture file `name`, which is gone again afterwards:
// what is shown cannot come from reading it later.
void LoadFromPassingFile(TImage& image, const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = testing::TempDir() + name;
  ASSERT_TRUE(g_file_set_contents(path.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                                  static_cast<gssize>(bytes.size()), nullptr));
  image.Picture().LoadFromFile(path);
  std::remove(path.c_str());
}

struct Rgb {
  int r, g, b;
};

// The window's pixels as the X server holds them.
class Snapshot {
 public:
  explicit Snapshot(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    int w = 0, h = 0;
    gdk_drawable_get_size(window, &w, &h);
    pixbuf_.reset(gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, w, h));
  }
  Rgb At(int x, int y) const {
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf_.get()) + y * gdk_pixbuf_get_rowstride(pixbuf_.get()) +
                      x * gdk_pixbuf_get_n_channels(pixbuf_.get());
    return {p[0], p[1], p[2]};
  }

 private:
  GObjectPtr<GdkPixbuf> pixbuf_;
};

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

::testing::AssertionResult PixelIs(const Snapshot& shot, int x, int y, Rgb want) {
  const Rgb got = shot.At(x, y);
  if (Near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << got.r << "," << got.g << "," << got.b
                                       << " not " << want.r << "," << want.g << "," << want.b;
}

class Form : public testing::Test {
 protected:
  void SetUp() override {
    UseTestDisplay();
    RequireDerivedFormResource = false;
  }

  // A white 10 x 10 label at (50, 30), fixed in size.
  static void WhiteBadge(TTestForm& form) {
    auto* badge = new TLabel(&form);
    badge->SetBounds({50, 30, 10, 10});
    badge->SetColor(0xFFFFFF);
    badge->SetAutoSize(false);
  }

  // An 80 x 50 red form with a slide image stretched over 30 x 20 at its
  // top left.
  TImage* RedFormWithSlide(TTestForm& form) {
    form.SetWidth(80);
    form.SetHeight(50);
    form.SetColor(0x0000FF);
    auto* slide = new TImage(&form);
    slide->SetBounds({0, 0, 30, 20});
    slide->SetStretch(true);
    return slide;
  }

  void ShowAndSettle(TTestForm& form) {
    ConstructForm(form, Application->Scaled());
    form.Show();
    ASSERT_TRUE(RunLoopUntil([&] { return gtk_widget_get_mapped(form.Widget()); }));
    RunLoopUntilSettled();
  }
};

TEST_F(Form, PaintsControlsInStackingOrderClippedAndBlended) {
  TTestForm form(nullptr);
  TImage* slide = RedFormWithSlide(form);
  slide->Picture().LoadFromData("TPortableNetworkGraphic", SolidPng(2, 1, 0x0000FFFF));  // opaque blue
  auto* shade = new TImage(&form);
  shade->SetBounds({20, 0, 20, 20});
  shade->SetStretch(true);
  shade->Picture().LoadFromData("TPortableNetworkGraphic", SolidPng(1, 1, 0x00000080));  // half black
  auto* large = new TImage(&form);  // drawn at its own size, cut off at its box
  large->SetBounds({0, 30, 10, 5});
  large->Picture().LoadFromData("TPortableNetworkGraphic", SolidPng(20, 20, 0x00FF00FF));
  auto* hidden = new TLabel(&form);
  hidden->SetBounds({40, 25, 20, 20});
  hidden->SetColor(0xFFFFFF);
  hidden->SetAutoSize(false);
  hidden->SetVisible(false);
  auto* dot = new TLabel(&form);  // empty caption: a 1 x 1 white box
  dot->SetLeft(60);
  dot->SetTop(40);
  dot->SetColor(0xFFFFFF);
  ShowAndSettle(form);
  if (HasFatalFailure()) return;

  const Snapshot shot(form.Widget());
  EXPECT_TRUE(PixelIs(shot, 70, 10, {255, 0, 0})) << "form colour";
  EXPECT_TRUE(PixelIs(shot, 5, 5, {0, 0, 255})) << "stretched slide";
  EXPECT_TRUE(PixelIs(shot, 25, 5, {0, 0, 127})) << "half black over blue";
  EXPECT_TRUE(PixelIs(shot, 35, 5, {127, 0, 0})) << "half black over the form";
  EXPECT_TRUE(PixelIs(shot, 5, 32, {0, 255, 0})) << "large picture inside its box";
  EXPECT_TRUE(PixelIs(shot, 15, 32, {255, 0, 0})) << "large picture cut at its box";
  EXPECT_TRUE(PixelIs(shot, 5, 36, {255, 0, 0})) << "large picture cut below its box";
  EXPECT_TRUE(PixelIs(shot, 45, 30, {255, 0, 0})) << "invisible label not drawn";
  EXPECT_TRUE(PixelIs(shot, 60, 40, {255, 255, 255})) << "empty label box";
  EXPECT_TRUE(PixelIs(shot, 61, 40, {255, 0, 0})) << "empty label is 1 x 1";

  // A change repaints by itself.
  shade->SetVisible(false);
  RunLoopUntilSettled();
  const Snapshot after(form.Widget());
  EXPECT_TRUE(PixelIs(after, 25, 5, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(after, 35, 5, {255, 0, 0}));
}

// An opaque label repainted in place hides what is under it; when it
// shrinks, what it uncovered is painted again from below.
TEST_F(Form, ShrinkingOpaqueLabelUncoversTheSlideUnderIt) {
  TTestForm form(nullptr);
  form.SetWidth(200);
  form.SetHeight(60);
  form.SetColor(0x0000FF);  // red
  auto* slide = new TImage(&form);
  slide->SetBounds({0, 0, 200, 60});
  slide->SetStretch(true);
  slide->Picture().LoadFromData("TPortableNetworkGraphic", SolidPng(2, 2, 0x0000FFFF));  // opaque blue
  auto* clock = new TLabel(&form);
  clock->SetLeft(5);
  clock->SetTop(5);
  clock->SetColor(0xFFFFFF);
  clock->SetCaption("MMMMMMMM");
  ShowAndSettle(form);
  if (HasFatalFailure()) return;
  const int wide = clock->Width(), middle = 5 + clock->Height() / 2;

  clock->SetCaption("MMMMMMMW");  // the same box, repainted in place
  RunLoopUntilSettled();
  const Snapshot same(form.Widget());
  EXPECT_TRUE(PixelIs(same, 5, 5, {255, 255, 255})) << "label colour at its corner";
  EXPECT_TRUE(PixelIs(same, 5 + wide + 2, middle, {0, 0, 255})) << "slide beside the label";

  clock->SetCaption("M");
  RunLoopUntilSettled();
  ASSERT_LT(clock->Width(), wide / 2);
  const Snapshot shrunk(form.Widget());
  EXPECT_TRUE(PixelIs(shrunk, 5 + wide - 2, middle, {0, 0, 255})) << "slide where the label was";
  EXPECT_TRUE(PixelIs(shrunk, 5, 5, {255, 255, 255})) << "label colour at its corner";
}

// A repaint asked for and not yet carried out goes with its form.
TEST_F(Form, RepaintDueWhenTheFormGoesIsDropped) {
  auto form = std::make_unique<TTestForm>(nullptr);
  RedFormWithSlide(*form);
  auto* label = new TLabel(form.get());
  label->SetColor(0xFFFFFF);
  ShowAndSettle(*form);
  if (HasFatalFailure()) return;
  label->SetCaption("12:00:01");
  form.reset();
  RunLoopUntilSettled();  // the repaint's turn comes with the form gone
}

// A slide file loaded before the window exists goes to the display as it is
// decoded; it shows once the window does, and when its box grows later the
// display scales it, with the file long gone.
TEST_F(Form, FileSlideStreamedBeforeTheWindowIsScaledWhenItsBoxChanges) {
  TTestForm form(nullptr);
  TImage* slide = RedFormWithSlide(form);
  LoadFromPassingFile(*slide, "streamed_slide.png", SolidPng(4, 2, 0x0000FFFF));  // opaque blue
  ASSERT_NE(slide->Picture().Streamed(), nullptr);
  ShowAndSettle(form);
  if (HasFatalFailure()) return;
  const Snapshot shot(form.Widget());
  EXPECT_TRUE(PixelIs(shot, 5, 5, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(shot, 50, 35, {255, 0, 0}));

  slide->SetBounds({0, 0, 60, 40});
  RunLoopUntilSettled();
  const Snapshot grown(form.Widget());
  EXPECT_TRUE(PixelIs(grown, 50, 35, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(grown, 70, 45, {255, 0, 0}));
}

// A JPEG slide is opaque: drawn at its box's size it alone paints the box,
// so nothing beneath need be drawn. Once the box no longer matches the
// rendering, what lies beneath is drawn again.
TEST_F(Form, OpaqueSlideAtItsBoxSizeAlonePaintsTheBox) {
  TTestForm form(nullptr);
  TImage* slide = RedFormWithSlide(form);
  LoadFromPassingFile(*slide, "opaque_slide.jpg", SolidPicture("jpeg", 4, 2, 0x0000FFFF));
  EXPECT_TRUE(slide->PaintsWholeBox());
  ShowAndSettle(form);
  if (HasFatalFailure()) return;
  const Snapshot shot(form.Widget());
  EXPECT_TRUE(PixelIs(shot, 5, 5, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(shot, 29, 19, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(shot, 50, 35, {255, 0, 0}));

  slide->SetBounds({0, 0, 20, 10});
  EXPECT_FALSE(slide->PaintsWholeBox());
  RunLoopUntilSettled();
  const Snapshot shrunk(form.Widget());
  EXPECT_TRUE(PixelIs(shrunk, 5, 5, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(shrunk, 25, 15, {255, 0, 0})) << "the form where the slide was";

  LoadFromPassingFile(*slide, "translucent_slide.png", SolidPng(4, 2, 0x0000FF80));
  EXPECT_FALSE(slide->PaintsWholeBox()) << "a PNG may let what is beneath show through";
}

// A slide that covers the window and paints each pixel once goes to the
// window straight, around what lies above it; what lies above is still
// drawn over it, blended where it is translucent, after every new slide.
TEST_F(Form, SlidePaintedStraightKeepsWhatLiesAboveIt) {
  TTestForm form(nullptr);
  TImage* slide = RedFormWithSlide(form);
  slide->SetBounds({0, 0, 80, 50});
  auto* shade = new TImage(&form);
  shade->SetBounds({20, 0, 20, 20});
  shade->SetStretch(true);
  shade->Picture().LoadFromData("TPortableNetworkGraphic", SolidPng(1, 1, 0x00000080));  // half black
  WhiteBadge(form);
  LoadFromPassingFile(*slide, "first_slide.jpg", SolidPicture("jpeg", 8, 5, 0x0000FFFF));  // blue
  ASSERT_TRUE(slide->PaintsEachPixelOnce());
  ShowAndSettle(form);
  if (HasFatalFailure()) return;

  struct Expected {
    int x, y;
    Rgb blue, green;  // over the first slide, over the second
    const char* what;
  };
  const Expected expected[] = {
      {5, 5, {0, 0, 255}, {0, 255, 0}, "slide"},
      {75, 45, {0, 0, 255}, {0, 255, 0}, "slide in the far corner"},
      {25, 5, {0, 0, 127}, {0, 127, 0}, "half black over the slide"},
      {55, 35, {255, 255, 255}, {255, 255, 255}, "label"},
      {45, 35, {0, 0, 255}, {0, 255, 0}, "slide beside the label"},
  };
  const Snapshot first(form.Widget());
  for (const Expected& e : expected) EXPECT_TRUE(PixelIs(first, e.x, e.y, e.blue)) << e.what;

  LoadFromPassingFile(*slide, "second_slide.jpg", SolidPicture("jpeg", 8, 5, 0x00FF00FF));  // green
  RunLoopUntilSettled();
  const Snapshot second(form.Widget());
  for (const Expected& e : expected) EXPECT_TRUE(PixelIs(second, e.x, e.y, e.green)) << e.what;

  shade->SetVisible(false);
  RunLoopUntilSettled();
  EXPECT_TRUE(PixelIs(Snapshot(form.Widget()), 25, 5, {0, 255, 0})) << "slide where the shade was";
}

// What the display shows where it fills the window with its background,
// as it does when it uncovers part of the window, before any paint.
Snapshot Cleared(GtkWidget* widget) {
  ClearToBackground(widget);
  return Snapshot(widget);
}

// A slide that covers the window and paints each pixel once is also the
// window's background: the display shows it as it maps the window, before
// the form has painted anything, under what lies above it too. The next
// slide takes its place; once no slide covers the window, the window's
// background is the style's again.
TEST_F(Form, SlideCoveringTheWindowIsItsBackground) {
  TTestForm form(nullptr);
  TImage* slide = RedFormWithSlide(form);
  slide->SetBounds({0, 0, 80, 50});
  WhiteBadge(form);
  LoadFromPassingFile(*slide, "first_slide.jpg", SolidPicture("jpeg", 8, 5, 0x0000FFFF));  // blue
  ConstructForm(form, Application->Scaled());
  form.Show();
  const Snapshot mapped(form.Widget());  // no expose handled yet
  EXPECT_TRUE(PixelIs(mapped, 5, 5, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(mapped, 55, 35, {0, 0, 255})) << "the slide where the label will be";
  RunLoopUntilSettled();
  EXPECT_TRUE(PixelIs(Snapshot(form.Widget()), 55, 35, {255, 255, 255})) << "the label once painted";

  LoadFromPassingFile(*slide, "second_slide.jpg", SolidPicture("jpeg", 8, 5, 0x00FF00FF));  // green
  RunLoopUntilSettled();
  EXPECT_TRUE(PixelIs(Cleared(form.Widget()), 55, 35, {0, 255, 0}));

  slide->SetBounds({0, 0, 20, 10});
  RunLoopUntilSettled();
  const GdkColor& style = gtk_widget_get_style(form.Widget())->bg[GTK_STATE_NORMAL];
  EXPECT_TRUE(PixelIs(Cleared(form.Widget()), 5, 5, {style.red >> 8, style.green >> 8, style.blue >> 8}));
}

// No pixmap side may pass 32767: a picture drawn wider keeps its bitmap.
TEST_F(Form, FileWiderThanAnyPixmapStaysABitmap) {
  TTestForm form(nullptr);
  auto* wide = new TImage(&form);  // drawn at its own size
  LoadFromPassingFile(*wide, "wide_slide.png", SolidPng(32768, 1, 0x0000FFFF));
  EXPECT_EQ(wide->Picture().Streamed(), nullptr);
  EXPECT_EQ(wide->Picture().Rendering(32768, 1).width, 32768);
}

TEST_F(Form, ShowsCentredOrCoveringTheFirstMonitor) {
  TTestForm centred(nullptr);
  centred.SetBorderStyle(TBorderStyle::bsNone);
  centred.SetPosition(TPosition::poScreenCenter);
  centred.SetWidth(338);
  centred.SetHeight(258);
  ConstructForm(centred, Application->Scaled());
  centred.Show();
  TTestForm full(nullptr);
  full.SetBorderStyle(TBorderStyle::bsNone);
  full.SetWidth(338);
  full.SetHeight(258);
  full.OnCreate = [&](TObject*) { full.SetWindowState(TWindowState::wsFullScreen); };
  ConstructForm(full, Application->Scaled());
  EXPECT_EQ(full.Width(), 800);
  EXPECT_EQ(full.Height(), 600);
  full.Show();
  auto geometry = [](TForm& form) {
    GdkRectangle r{};
    GdkWindow* window = gtk_widget_get_window(form.Widget());
    gdk_window_get_origin(window, &r.x, &r.y);
    gdk_drawable_get_size(window, &r.width, &r.height);
    return r;
  };
  // No window manager runs here: the window places itself.
  ASSERT_TRUE(RunLoopUntil([&] {
    const GdkRectangle c = geometry(centred), f = geometry(full);
    return c.x == 231 && c.y == 171 && c.width == 338 && c.height == 258 && f.x == 0 && f.y == 0 && f.width == 800 &&
           f.height == 600;
  })) << "centred at "
      << geometry(centred).x << "," << geometry(centred).y << " full " << geometry(full).width << "x"
      << geometry(full).height;
}

// Created as the program creates its window, the stored pictures are
// decoded and the labels measured while the creation goes on: the window
// ends up as one whose description was loaded and laid out step by step.
TEST_F(Form, CreatedWindowEqualsOneLoadedAndLaidOutStepByStep) {
  const std::string description = LogoAndBadge("logo.png");
  TDescribedForm stepwise(nullptr);
  LoadFormDescription(stepwise, description);
  LayOut(stepwise);

  TDescribedForm created(nullptr);
  created.OnCreate = [&](TObject*) { LayOut(created); };
  ConstructForm(created, description, false);

  EXPECT_EQ(created.Badge->BoundsRect(), stepwise.Badge->BoundsRect());
  EXPECT_GT(created.Badge->Width(), 100) << "measured in its final font and caption";
  TPicture& logo = created.Logo->Picture();
  EXPECT_EQ(logo.Width(), 800);
  EXPECT_EQ(logo.Height(), 260);
  EXPECT_EQ(logo.DrawSize(), (imaging::Size{400, 130}));
  const imaging::Bitmap& shown = logo.Rendering(400, 130);
  const imaging::Bitmap& expected = stepwise.Logo->Picture().Rendering(400, 130);
  ASSERT_EQ(shown.width, 400);
  EXPECT_TRUE(shown.pixels == expected.pixels) << "the same pixels either way";
}

// A stored picture that cannot be decoded fails the window's creation
// with the decoder's error, as loading the description plainly does.
TEST_F(Form, StoredPictureThatCannotBeDecodedFailsTheCreation) {
  const std::string description = LogoAndBadge("mainicon.ico");
  TDescribedForm plain(nullptr);
  EXPECT_THROW(LoadFormDescription(plain, description), EInvalidGraphic);
  TDescribedForm created(nullptr);
  try {
    ConstructForm(created, description, false);
    FAIL() << "the creation succeeded";
  } catch (const EInvalidGraphic& error) {
    EXPECT_STREQ(error.what(), "Wrong image format");
  }
  EXPECT_TRUE(created.Logo->Picture().Empty());
  EXPECT_GT(created.Badge->Width(), 1) << "the labels still take their size";
}

int DefaultIconCount() {
  GList* icons = gtk_window_get_default_icon_list();
  const int count = static_cast<int>(g_list_length(icons));
  g_list_free(icons);
  return count;
}

// The application's icons are decoded only once a window comes that has
// none of its own, and are in before it is realised.
TEST_F(Form, ApplicationIconsComeWithTheFirstWindowWithoutIconsOfItsOwn) {
  const Resource* application = FindResource("mainicon.ico");
  ASSERT_NE(application, nullptr);
  gtk_window_set_default_icon_list(nullptr);
  KeepDefaultIcons(application->bytes);

  std::string ownIcon = LogoAndBadge("logo.png");
  ownIcon.insert(ownIcon.find("\n\n"), "\nIcon = TIcon form1_icon.ico");
  TDescribedForm withIcon(nullptr);
  ConstructForm(withIcon, ownIcon, false);
  EXPECT_EQ(DefaultIconCount(), 0) << "a window with icons of its own needs none";

  TDescribedForm without(nullptr);
  ConstructForm(without, LogoAndBadge("logo.png"), false);
  EXPECT_TRUE(gtk_widget_get_realized(without.Widget()));
  EXPECT_EQ(DefaultIconCount(), 6) << "every image of the application's icon";
  gtk_window_set_default_icon_list(nullptr);
}

TEST_F(Form, LabelFontsFollowTheScreenResolutionAfterOnCreate) {
  e2e::Xvfb server({.width = 640, .height = 480, .dpi = 120});
  GdkDisplay* display = gdk_display_open(server.Name().c_str());
  ASSERT_NE(display, nullptr);
  GdkDisplay* previous = gdk_display_get_default();
  gdk_display_manager_set_default_display(gdk_display_manager_get(), display);
  EXPECT_EQ(Screen->PixelsPerInch(), 120);
  EXPECT_EQ(Screen->Width(), 640);
  {
    TApplication* app = Application;
    const bool scaled = app->Scaled();
    app->SetScaled(true);
    TTestForm form(nullptr);
    auto* clock = new TLabel(&form);
    clock->Font().SetName("DejaVu Sans");
    clock->Font().SetHeight(-27);
    clock->SetCaption(" 07.03.24 09:05:02 ");
    clock->SetLeft(0);
    clock->SetTop(380);
    int heightInOnCreate = 0;
    TRect boxInOnCreate;
    form.OnCreate = [&](TObject*) {
      clock->Font().SetSize(40);
      heightInOnCreate = clock->Font().PixelHeight();
      boxInOnCreate = clock->BoundsRect();
    };
    ConstructForm(form, Application->Scaled());
    app->SetScaled(scaled);
    EXPECT_EQ(heightInOnCreate, 53) << "no scaling before OnCreate has run";
    EXPECT_EQ(clock->Font().PixelHeight(), 66);
    EXPECT_EQ(clock->Left(), 0);
    EXPECT_EQ(clock->Top(), 380);
    EXPECT_GT(clock->Width(), boxInOnCreate.Width) << "the label resizes to its larger text";
  }
  gdk_display_manager_set_default_display(gdk_display_manager_get(), previous);
  gdk_display_close(display);
}

TEST_F(Form, NoScalingAtTheDesignResolution) {
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_EQ(Screen->Width(), 800);
  EXPECT_EQ(Screen->Height(), 600);
  Application->SetScaled(true);
  TTestForm form(nullptr);
  auto* badge = new TLabel(&form);
  badge->Font().SetHeight(-21);
  ConstructForm(form, Application->Scaled());
  EXPECT_EQ(badge->Font().PixelHeight(), 21);
}

}  // namespace
