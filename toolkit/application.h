#pragma once
// The application object: its lifecycle (Initialize, CreateForm, Run,
// Terminate), the process's exit status, and the standard error report, the
// one place a failure that escapes a handler reaches.

#include <exception>
#include <memory>
#include <string>

#include "toolkit/component.h"
#include "toolkit/form.h"
#include "toolkit/form_loader.h"

// The exit statuses of the process.
inline constexpr int kExitFailure = 1;           // ended by a failure, or refused to run
inline constexpr int kExitOutsideHandler = 217;  // a failure outside any handler
inline constexpr int kExitDisplayLost = 69;      // the X display went away (sysexits' EX_UNAVAILABLE)

class TApplication : public TComponent {
 public:
  // Makes Application's error report the handler of every failure that
  // escapes a piece of the program run from the event loop.
  TApplication();
  ~TApplication() override;

  // The widget set is ready; MAINICON becomes the application icon, the
  // icons of every window without its own, decoded when the first such
  // window comes (SettleDefaultIcons).
  void Initialize();
  // Creates a form of class T: the reference is set before construction,
  // cleared again when construction fails. A failure outside any handler is
  // reported and ends the process with kExitOutsideHandler.
  template <class T>
  void CreateForm(T*& reference);
  // Shows the main form, then runs passes of the event loop until
  // termination is requested.
  void Run();
  // Records the request and returns at once.
  void Terminate() { terminated_ = true; }
  // The status the process ends with once Run returns: 0 unless set.
  int ExitCode() const { return exitCode_; }
  void SetExitCode(int exitCode) { exitCode_ = exitCode; }

  bool Scaled() const { return scaled_; }
  void SetScaled(bool scaled) { scaled_ = scaled; }

  // The standard error report for a failure that escaped a handler.
  void HandleException(std::exception_ptr failure);

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  // Reports a failure outside any handler and ends the process.
  [[noreturn]] void FailOutsideHandler(std::exception_ptr failure);

  bool terminated_ = false;
  bool scaled_ = false;
  bool reporting_ = false;
  int exitCode_ = 0;
  TForm* mainForm_ = nullptr;
  std::string title_;
};

extern TApplication* Application;

// Process start: initialises GTK (which takes its own standard options, such
// as the display, and ends the process when no display can be opened) and
// creates Application and Screen.
void InitializeToolkit(int& argc, char**& argv);

template <class T>
void TApplication::CreateForm(T*& reference) {
  auto form = std::make_unique<T>(this);
  reference = form.get();
  try {
    ConstructForm(*form, scaled_);
  } catch (...) {
    reference = nullptr;
    FailOutsideHandler(std::current_exception());
  }
  AdoptForm(std::move(form));
}
