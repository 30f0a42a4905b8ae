#pragma once
// Keeps the X screen saver and display power saving from blanking the
// screen while the object lives (a screen nobody touches must never go
// dark), and gives them back when it goes. Under XWayland blanking is the
// compositor's, out of reach: it says so on standard error instead.

class ScreenSaverSuspension {
 public:
  ScreenSaverSuspension();
  ~ScreenSaverSuspension();
  ScreenSaverSuspension(const ScreenSaverSuspension&) = delete;
  ScreenSaverSuspension& operator=(const ScreenSaverSuspension&) = delete;

 private:
  bool active_ = false;
};
