// The standard error report's box, worked from inside the test.

#include <gtest/gtest.h>

#include "runtime/exceptions.h"
#include "tests/unit/toolkit/test_display.h"
#include "toolkit/application.h"
#include "toolkit/dialogs.h"
#include "toolkit/form_loader.h"
#include "toolkit/timer.h"

namespace {

// A form class with no description to load; the name ClassName returns is the one quoted in the
// failure message.
class TNoSuchForm : public TForm {
 public:
  using TForm::TForm;
  const char* ClassName() const override { return "TNoSuchForm"; }
};

// What a box showed, copied out while it was open. The kind and useMarkup start at values the
// tests do not expect, so a box that was not inspected cannot pass those checks.
struct BoxSeen {
  std::string title, text;
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  bool useMarkup = true;
};

BoxSeen Inspect(GtkMessageDialog* box) {
  BoxSeen seen;
  gchar* text = nullptr;
  // g_object_get writes a whole gboolean, which is wider than bool, so the value goes through this
  // variable and not straight into the struct.
  gboolean markup = TRUE;
  g_object_get(box, "text", &text, "use-markup", &markup, "message-type", &seen.kind, nullptr);
  seen.text = text ? text : "";
  // g_object_get hands over its own copy of the text, which the caller must free; the std::string
  // above has already taken the characters.
  g_free(text);
  seen.useMarkup = markup;
  seen.title = gtk_window_get_title(GTK_WINDOW(box));
  return seen;
}

class ErrorBox : public testing::Test {
 protected:
  void SetUp() override {
    // In this style the child of a death test starts the program anew and runs the test from its
    // beginning, SetUp included, so it does not carry on with a forked copy of the parent's GTK
    // state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseTestDisplay();
  }
};

TEST_F(ErrorBox, ShowsTheMessageLiterallyAndOkGoesOn) {
  TApplication app;
  std::vector<BoxSeen> seen;
  auto inspectThenOk = [&](GtkMessageDialog* box) {
    seen.push_back(Inspect(box));
    ClickBoxButton(box, GTK_STOCK_OK);
  };
  // The answer must be arranged before the exception is handled, because HandleException does not
  // return until the box is closed. It is arranged anew for the second box.
  WhenMessageBoxOpens(inspectThenOk);
  app.HandleException(std::make_exception_ptr(EInOutError("File <b>not</b> found")));
  WhenMessageBoxOpens(inspectThenOk);
  app.HandleException(std::make_exception_ptr(EConvertError("")));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text,
            "File <b>not</b> found.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
  EXPECT_FALSE(seen[0].useMarkup);
  EXPECT_EQ(seen[0].kind, GTK_MESSAGE_ERROR);
  EXPECT_EQ(seen[0].title, "toolkit_tests");
  // An empty message gets no period, so the text starts directly with the blank line.
  EXPECT_EQ(seen[1].text, "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

// Whatever a message holds, its box fits the screen and is laid out at
// once: a line is cut after 512 characters (not bytes), and lines wrap
// inside a word too long for them.
TEST_F(ErrorBox, LongLineIsCutAndTheBoxFitsTheScreen) {
  TApplication app;
  const std::string tail = "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
  std::string cyrillic;
  for (int i = 0; i < 600; ++i) cyrillic += "Ж";
  // The opening quote counts as the first of the 512 characters, which leaves 511 of the word. In
  // the Cyrillic case these take two bytes each, 1022 in all.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(64 * 1024, 'x'), std::string(511, 'x')},
      {cyrillic, cyrillic.substr(0, 511 * 2)},
  };
  for (const auto& [word, shown] : cases) {
    BoxSeen seen;
    GtkRequisition size{};
    WhenMessageBoxOpens([&](GtkMessageDialog* box) {
      seen = Inspect(box);
      // The size is asked for before the click, while the box is still there to measure.
      gtk_widget_size_request(GTK_WIDGET(box), &size);
      ClickBoxButton(box, GTK_STOCK_OK);
    });
    app.HandleException(std::make_exception_ptr(EConvertError("\"" + word + "\" is an invalid integer")));
    EXPECT_EQ(seen.text, "\"" + shown + "\u2026" + tail);
    EXPECT_LE(size.width, gdk_screen_get_width(gdk_screen_get_default()));
  }
}

// The exit happens in a child process, so the test program itself goes on. A HandleException that
// returned would fail the test, since the statement must end the process.
TEST_F(ErrorBox, AbortEndsWithFailureStatus) {
  EXPECT_EXIT(
      {
        WhenMessageBoxOpens([](GtkMessageDialog* box) { ClickBoxButton(box, "Abort"); });
        Application->HandleException(std::make_exception_ptr(EInOutError("File not found")));
      },
      testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(ErrorBox, FailureWhileABoxIsOpenEndsWithFailureStatus) {
  EXPECT_EXIT(
      {
        TTimer timer(nullptr);
        timer.OnTimer = [](TObject*) { throw EInOutError("Second failure"); };
        timer.SetInterval(50);
        // Nobody answers the first box; the tick inside its wait fails.
        Application->HandleException(std::make_exception_ptr(EInOutError("First failure")));
        std::exit(99);  // not reached: the first box must not return
      },
      testing::ExitedWithCode(kExitFailure), "");
}

// ConstructForm called directly lets EResNotFound through to its caller. Going through
// Application->CreateForm shows the box instead, and there OK does not go on: the program ends
// with kExitOutsideHandler after OK and with kExitFailure after Abort.
TEST_F(ErrorBox, MissingDescriptionIsAFailureOutsideAnyHandler) {
  RequireDerivedFormResource = true;
  TNoSuchForm* form = nullptr;
  {
    TNoSuchForm probe(nullptr);
    try {
      ConstructForm(probe, false);
      ADD_FAILURE() << "construction must fail";
    } catch (const EResNotFound& e) {
      EXPECT_STREQ(e.what(),
                   "Form resource TNoSuchForm not found. For resourceless forms CreateNew constructor must be used. "
                   "See the global variable RequireDerivedFormResource.");
    }
  }
  EXPECT_EXIT(
      {
        WhenMessageBoxOpens([](GtkMessageDialog* box) { ClickBoxButton(box, GTK_STOCK_OK); });
        Application->CreateForm(form);
      },
      testing::ExitedWithCode(kExitOutsideHandler), "");
  EXPECT_EXIT(
      {
        WhenMessageBoxOpens([](GtkMessageDialog* box) { ClickBoxButton(box, "Abort"); });
        Application->CreateForm(form);
      },
      testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(ErrorBox, ShowMessageRunsTheLoopInsideItsWait) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  timer.SetInterval(20);
  BoxSeen seen;
  // Stays at -1 until the box opens; ticks are counted from that moment.
  int ticksWhenOpened = -1;
  // The box stays until the timer has ticked three times under it (or 5 s
  // have passed), however slowly this machine runs the loop.
  struct Closer {
    GtkMessageDialog* box;
    const int* ticks;
    int until;
    // In microseconds of the monotonic clock, as g_get_monotonic_time gives them.
    gint64 deadline;
  } closer{};
  WhenMessageBoxOpens([&](GtkMessageDialog* box) {
    seen = Inspect(box);
    ticksWhenOpened = ticks;
    closer = {box, &ticks, ticks + 3, g_get_monotonic_time() + 5 * G_USEC_PER_SEC};
    // The callback is a plain C function pointer and can capture nothing, so everything it needs
    // travels through the data pointer.
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          const auto* c = static_cast<const Closer*>(data);
          // Past the deadline the box is closed anyway, so a loop that does not tick fails the
          // count below and does not hang the test.
          if (*c->ticks < c->until && g_get_monotonic_time() < c->deadline) return G_SOURCE_CONTINUE;
          ClickBoxButton(c->box, GTK_STOCK_OK);
          return G_SOURCE_REMOVE;
        },
        &closer);
  });
  ShowMessage("Необходима ОС Orvela Linux!\n<i>&amp;</i>");
  EXPECT_EQ(seen.text, "Необходима ОС Orvela Linux!\n<i>&amp;</i>");
  EXPECT_FALSE(seen.useMarkup);
  EXPECT_EQ(seen.kind, GTK_MESSAGE_INFO);
  EXPECT_EQ(seen.title, "");
  EXPECT_GE(ticks - ticksWhenOpened, 3) << "timers tick while the box is open";
}

}  // namespace
