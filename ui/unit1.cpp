#include "ui/unit1.h"

#include "runtime/date_time.h"
#include "runtime/file_exists.h"
#include "runtime/open_folder.h"
#include "runtime/random.h"
#include "runtime/startup_marks.h"
#include "runtime/str_to_int.h"
#include "runtime/time_zone.h"
#include "show/fixed_paths.h"
#include "show/slide_name.h"
#include "show/slide_order.h"
#include "toolkit/application.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"
#include "toolkit/service_manager.h"

TForm1* Form1 = nullptr;

std::uint16_t COUNT = 0;
bool FIRST_START = false;
std::int32_t Y = 0;
std::string VERSION;
std::string TIME_SLIDER;
std::string CURRENT_TD;
std::string CURRENT_SEC;
TextFile F;

namespace {

// Both pieces come from one reading of the clock, so that a tick at the
// turn of a minute cannot show the old minute with the new seconds.
void ReadClock() {
  const TDateTime now = Now();
  CURRENT_TD = FormatDateTime(" dd.mm.yy hh:nn:", now);
  CURRENT_SEC = FormatDateTime("ss ", now);
}

// Loads slide number into the full-screen image. Once it is up, the service
// manager's status names it; a failed load leaves the slide before.
void LoadSlide(TImage& image, unsigned number) {
  MarkStartup("loading");
  image.Picture().LoadFromFile(SlidePath(number));
  MarkStartup("slide");
  NotifySlideOnScreen(number);
}

// The same, found in the data folder as the slide change looked it up.
void LoadSlide(TImage& image, const OpenFolder& data, unsigned number) {
  image.Picture().LoadFromFile(data, SlideFileName(number));
  NotifySlideOnScreen(number);
}

}  // namespace

int ClockTop(std::int32_t draw, int screenHeight) {
  if (draw == 0) return 100;
  if (draw >= screenHeight - 100) return draw - 100;
  return draw;
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  PublishField("Image1", Image1);
  PublishField("Image2", Image2);
  PublishField("Image3", Image3);
  PublishField("Label1", Label1);
  PublishField("Label2", Label2);
  PublishField("Timer1", Timer1);
  PublishField("Timer2", Timer2);
  PublishMethod("FormCreate", TNotifyEvent([this](TObject* sender) { FormCreate(sender); }));
  PublishMethod("FormKeyPress", TKeyPressEvent([this](TObject* sender, char& key) { FormKeyPress(sender, key); }));
  PublishMethod("Timer1Timer", TNotifyEvent([this](TObject* sender) { Timer1Timer(sender); }));
  PublishMethod("Timer2Timer", TNotifyEvent([this](TObject* sender) { Timer2Timer(sender); }));
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  if (!FileExists(kVersionFile)) {
    ShowMessage(kRefusalMessage);
    Application->SetExitCode(kExitFailure);  // the show never ran: not an ordinary ending
    Application->Terminate();
    return;
  }
  Randomize();
  COUNT = 0;
  Y = 0;
  FIRST_START = true;
  ReadClock();
  Label1->SetCaption(CURRENT_TD + CURRENT_SEC);

  Form1->SetWindowState(TWindowState::wsFullScreen);
  Image1->SetWidth(Screen->Width());
  Image1->SetHeight(Screen->Height());

  Image2->SetWidth(400);
  Image2->SetHeight(130);
  Image2->SetLeft(Screen->Width() - 435);
  Image2->SetTop(25);

  Image3->SetWidth(400);
  Image3->SetHeight(130);
  Image3->SetLeft(Screen->Width() - 428);
  Image3->SetTop(32);

  Label1->Font().SetSize(40);
  Label1->SetTop(Screen->Height() - 100);
  Label1->SetVisible(true);

  ReadFirstLine(F, kVersionFile, VERSION);
  ReadFirstLine(F, kIntervalFile, TIME_SLIDER);
  Timer1->SetInterval(StrToInt(TIME_SLIDER));

  Label2->SetCaption(Label2->Caption() + " " + VERSION);
  Label2->Font().SetSize(16);
  Label2->SetTop(Screen->Height() - 30);
  Label2->SetLeft(Screen->Width() - 200);
  Label2->SetVisible(true);

  LoadSlide(*Image1, 1);
}

void TForm1::FormKeyPress(TObject* /*Sender*/, char& /*Key*/) { Application->Terminate(); }

// The data folder is looked up once for the whole change, so that the test
// of the next slide and its load read the same slide set even while a
// publish puts another one live.
void TForm1::Timer1Timer(TObject* /*Sender*/) {
  const OpenFolder data(kDataDirectory);
  ShowNextSlide(
      COUNT, FIRST_START, [&](unsigned number) { return data.Exists(SlideFileName(number)); },
      [&](unsigned number) { LoadSlide(*Image1, data, number); });
  const int screenHeight = Screen->Height();
  Y = Random(screenHeight);
  Label1->SetTop(ClockTop(Y, screenHeight));
}

void TForm1::Timer2Timer(TObject* /*Sender*/) {
  ReadClock();
  Label1->SetCaption(CURRENT_TD + CURRENT_SEC);
}
