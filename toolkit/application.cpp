#include "toolkit/application.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/error_report_text.h"
#include "toolkit/default_icons.h"
#include "toolkit/dispatch.h"
#include "toolkit/display_loss.h"
#include "toolkit/journal_line.h"
#include "toolkit/modal_box.h"
#include "toolkit/program_title.h"
#include "toolkit/resource.h"
#include "toolkit/screen.h"
#include "toolkit/screen_saver.h"
#include "toolkit/service_manager.h"

TApplication* Application = nullptr;

namespace {

constexpr int kAbortResponse = 1;

// Process exit: the windows go first (their timers stop with them), then
// the application; then the process ends with its status.
void ReleaseApplication() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
}

// The failure handler: Application's error report. Without an application
// the failure goes back to the dispatch point, which ends the process.
void ReportToApplication(std::exception_ptr failure) {
  if (!Application) std::rethrow_exception(failure);
  Application->HandleException(std::move(failure));
}

[[noreturn]] void EndProcess(int status) {
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace

void InitializeToolkit(int& argc, char**& argv) {
  gtk_init(&argc, &argv);
  // Instead of GDK's handler, set by gtk_init.
  EndOnLostDisplay(kExitDisplayLost, kExitFailure);
  StartServiceNotification();
  Application = new TApplication();
  Screen = new TScreen();
  std::atexit(ReleaseApplication);
}

TApplication::TApplication() : TComponent(nullptr), title_(ProgramTitle()) { SetFailureHandler(ReportToApplication); }

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::Initialize() {
  const Resource* icon = FindResource("mainicon.ico");
  if (icon) KeepDefaultIcons(icon->bytes);  // none in a build without resources
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  // The form was listed among the application's components when it was
  // created with the application as owner.
  TForm* adopted = form.release();
  if (!mainForm_) mainForm_ = adopted;
}

void TApplication::Run() {
  if (mainForm_) {
    try {
      mainForm_->Show();
    } catch (...) {
      FailOutsideHandler(std::current_exception());
    }
  }
  NotifyReady();
  // Nobody watches the screen to wake it: while the show runs, it stays on.
  const ScreenSaverSuspension keepScreenOn;
  // Each pass waits for what is due next and handles it; the loop ends as
  // soon as termination is requested, even under a steady stream of events,
  // such as a slide interval shorter than a slide's decoding.
  while (!terminated_) gtk_main_iteration_do(TRUE);
}

namespace {

// Shows the error box; true when the user chose Abort.
bool ErrorBoxAborts(const std::string& title, const std::string& message) {
  WriteJournalLine(title, message);
  NotifyFailure(message);
  NotifyReady();  // a box waiting for a person is a running show
  const int response = RunMessageBox(GTK_MESSAGE_ERROR, title, ErrorBoxText(message),
                                     {{GTK_STOCK_OK, GTK_RESPONSE_OK}, {"Abort", kAbortResponse}}, GTK_RESPONSE_OK);
  return response == kAbortResponse;
}

}  // namespace

void TApplication::HandleException(std::exception_ptr failure) {
  // A failure while a report is open ends the process, without a second box.
  if (reporting_) EndProcess(kExitFailure);
  const FailureDescription description = DescribeFailure(std::move(failure));
  if (terminated_) {
    std::fputs(TerminatedReportText(description).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  reporting_ = true;
  const bool abort = ErrorBoxAborts(title_, WithFinalPeriod(description.message));
  reporting_ = false;
  if (abort) EndProcess(kExitFailure);
}

void TApplication::FailOutsideHandler(std::exception_ptr failure) {
  if (reporting_) EndProcess(kExitFailure);
  const FailureDescription description = DescribeFailure(std::move(failure));
  reporting_ = true;
  const bool abort = ErrorBoxAborts(title_, WithFinalPeriod(description.message));
  EndProcess(abort ? kExitFailure : kExitOutsideHandler);
}
