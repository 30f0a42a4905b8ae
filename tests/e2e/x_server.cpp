/*
 * Starts an Xvfb for a test, opens the test's own connection to it and brings the screen into the
 * requested state before the constructor returns. The order is fixed: server, connection,
 * monitors, screen saver, then openbox, which thus starts on a finished screen layout. A step that
 * fails throws, so a test doesn't run on a half-built screen. Teardown runs the other way, and a
 * stopped server must be woken before anything talks to it.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "private_files.h"
#include "wait.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Rounds to the nearest millimetre: 800 pixels at 96 dpi are 800 * 25.4 / 96 = 211.67, so 212. A
// dpi of 0 would divide by zero.
int Millimetres(int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); }

}  // namespace

// Xlib's default handler ends the process on a protocol error. A window can go between being found
// and being asked about, so those two errors pass silently and others are only printed. Xlib
// ignores the returned value.
int IgnoreVanishedWindows(Display* display, XErrorEvent* event) {
  if (event->error_code == BadWindow || event->error_code == BadDrawable) return 0;
  char text[256];
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "e2e: X error ignored: %s (request %d)\n", text, event->request_code);
  return 0;
}

XServer::XServer(XServerOptions options) : options_(std::move(options)) {
  // The handler holds for the whole process, not just for this connection.
  XSetErrorHandler(IgnoreVanishedWindows);
  server_ = std::make_unique<Xvfb>(XvfbOptions{
      .width = options_.width, .height = options_.height, .dpi = options_.dpi, .extraArgs = options_.extraArgs});
  name_ = server_->Name();

  display_.reset(XOpenDisplay(name_.c_str()));
  if (!display_) throw std::runtime_error("cannot connect to Xvfb at " + name_);

  if (!options_.monitors.empty()) PublishMonitors();
  // A timeout of 0 turns the screen saver off, so an unset option keeps it from starting in a long
  // test.
  const int timeout = options_.screenSaverSeconds.value_or(0);
  XSetScreenSaver(display(), timeout, 0, DontPreferBlanking, AllowExposures);
  XSync(display(), False);
  if (options_.windowManager) StartWindowManager();
}

XServer::~XServer() {
  // Closing the display waits for the server's answer, which a stopped server would never give.
  Thaw();
  // Clients first, so that nothing reports a lost server.
  windowManager_.reset();
  display_.reset();
  server_.reset();
}

// GDK reads RandR 1.5 monitors. The first takes over the screen's one
// output (replacing the monitor RandR makes for it), the others have none.
// Monitors belong to the connection that made them, so they last as long
// as this object's connection.
void XServer::PublishMonitors() {
  Display* d = display();
  const Window root = DefaultRootWindow(d);
  XRRScreenResources* resources = XRRGetScreenResources(d, root);
  if (!resources || resources->noutput < 1) throw std::runtime_error("Xvfb has no RandR output");
  // The output is a plain id, so it stays valid after the resources are freed.
  const RROutput output = resources->outputs[0];
  XRRFreeScreenResources(resources);
  for (size_t i = 0; i < options_.monitors.size(); ++i) {
    const Monitor& m = options_.monitors[i];
    XRRMonitorInfo* info = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
    const std::string name = "E2E-" + std::to_string(i);
    info->name = XInternAtom(d, name.c_str(), False);
    info->primary = i == 0;
    info->x = m.x;
    info->y = m.y;
    info->width = m.width;
    info->height = m.height;
    info->mwidth = Millimetres(m.width, options_.dpi);
    info->mheight = Millimetres(m.height, options_.dpi);
    if (i == 0) info->outputs[0] = output;
    XRRSetMonitor(d, root, info);
    XRRFreeMonitors(info);
  }
  XSync(d, False);
  int count = 0;
  // Only the count matters here: the requests above report no failure of their own, so a monitor
  // the server refused shows up as a shortfall.
  XRRMonitorInfo* list = XRRGetMonitors(d, root, True, &count);
  XRRFreeMonitors(list);
  if (count != static_cast<int>(options_.monitors.size()))
    throw std::runtime_error("Xvfb shows " + std::to_string(count) + " monitors, not " +
                             std::to_string(options_.monitors.size()));
}

void XServer::StartWindowManager() {
  windowManager_ =
      std::make_unique<ChildProcess>(ChildOptions{.argv = {"openbox", "--sm-disable"}, .env = ClientEnvironment()});
  Display* d = display();
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // The wait also ends when openbox exits, so that a failed start doesn't cost the full 20 s;
  // Running() is therefore asked again below to tell the two outcomes apart.
  const bool managing = WaitUntil(
      [&] {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &count, &after, &data) == Success &&
                           count == 1;
        if (data) XFree(data);
        return found || !windowManager_->Running();
      },
      20s);
  if (!managing || !windowManager_->Running())
    throw std::runtime_error("openbox did not take the screen: " + windowManager_->Describe());
  WaitUntilWindowsAreManaged();
}

// openbox names itself on the root window before it handles map requests:
// a window mapped in between stays unmapped for good. Ready means a probe
// window that is mapped gets managed (its WM_STATE set); a probe lost in
// that gap is replaced by the next one.
void XServer::WaitUntilWindowsAreManaged() {
  Display* d = display();
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  auto managed = [&](Window probe) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count,
                                          &after, &data) == Success &&
                       count > 0;
    if (data) XFree(data);
    return found;
  };
  // Each round gives a new probe up to 500 ms. The 20 s are checked only between rounds, so the
  // last one may overrun them slightly.
  const bool ready = WaitUntil(
      [&] {
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(d, probe);
        XSync(d, False);
        const bool seen = WaitUntil([&] { return managed(probe); }, 500ms);
        XDestroyWindow(d, probe);
        XSync(d, False);
        return seen || !windowManager_->Running();
      },
      20s);
  if (!ready || !windowManager_->Running())
    throw std::runtime_error("openbox does not manage windows: " + windowManager_->Describe());
}

void XServer::Freeze() {
  if (kill(server_->Pid(), SIGSTOP) != 0) throw std::runtime_error("cannot stop Xvfb");
  frozen_ = true;
}

void XServer::Thaw() {
  // Does nothing unless Freeze() succeeded before, so it can be called repeatedly.
  if (frozen_ && server_) kill(server_->Pid(), SIGCONT);
  frozen_ = false;
}

void XServer::Lose() {
  Thaw();
  windowManager_.reset();
  display_.reset();
  // The server object is kept, only its process ends; the destructor can still run afterwards, as
  // the pointers reset here are simply null.
  server_->Stop();
}

bool XServer::IsScreenSaverRunning() const {
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display(), DefaultRootWindow(display()), info);
  // A saver that is off and one that is disabled both give false.
  const bool on = info->state == ScreenSaverOn;
  XFree(info);
  return on;
}

std::vector<std::string> XServer::ClientEnvironment() const {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + PrivateHome(), "DISPLAY=" + name_};
}

}  // namespace e2e
