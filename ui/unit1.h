#pragma once
// The window module: the main window class, its handlers and the state
// they share.

#include <cstdint>
#include <string>

#include "runtime/text_file.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/timer.h"

class TForm1 : public TForm {
 public:
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TTimer* Timer1 = nullptr;
  TTimer* Timer2 = nullptr;

  explicit TForm1(TComponent* owner);
  const char* ClassName() const override { return "TForm1"; }

  void FormCreate(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void Timer1Timer(TObject* Sender);
  void Timer2Timer(TObject* Sender);
};

extern TForm1* Form1;

// The clock's new top for a draw below the screen height: never in the
// bottom 100 pixels, and 100 for a draw of 0.
int ClockTop(std::int32_t draw, int screenHeight);

// Module state, zero when the program starts.
extern std::uint16_t COUNT;      // the number of the slide on screen
extern bool FIRST_START;         // true until the first tick has shown slide 2
extern std::int32_t Y;           // the last draw for the clock's height
extern std::string VERSION;      // the operating system's version line
extern std::string TIME_SLIDER;  // the interval line as read
extern std::string CURRENT_TD;   // clock text up to the minutes
extern std::string CURRENT_SEC;  // clock text's seconds
extern TextFile F;               // serves both settings reads
