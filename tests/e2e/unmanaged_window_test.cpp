// A window manager that lists the windows it manages and has not listed the
// show's window a second after it was shown: the show shows it again (under
// XWayland a compositor can miss a new window for good, and its window
// manager then never lists it), and no more once it is listed. A window
// listed at once is shown once. An error box shown again still takes its
// answer.

#include <X11/Xatom.h>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "show.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Manages nothing, but says that it keeps _NET_CLIENT_LIST (EWMH's check
// window and _NET_SUPPORTED) and lists each top-level window from its
// listFrom-th mapping on. Its own connection, read by its own thread.
class ListingWindowManager {
 public:
  ListingWindowManager(const std::string& displayName, int listFrom)
      : display_(XOpenDisplay(displayName.c_str())), listFrom_(listFrom) {
    if (!display_) throw std::runtime_error("cannot connect to " + displayName);
    Display* d = display_.get();
    const Window root = DefaultRootWindow(d);
    clientList_ = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window w : {root, check}) {
      XChangeProperty(d, w, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&check), 1);
    }
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&clientList_), 1);
    XChangeProperty(d, root, clientList_, XA_WINDOW, 32, PropModeReplace, nullptr, 0);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    reader_ = std::thread([this] { Read(); });
  }
  ~ListingWindowManager() {
    stop_ = true;
    reader_.join();
  }

  // How often the window was mapped.
  int Mappings(Window window) {
    const std::lock_guard lock(mutex_);
    return mappings_[window];
  }

 private:
  struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };

  void Read() {
    Display* d = display_.get();
    while (!stop_) {
      if (XPending(d) == 0) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(d), &readable);
        timeval timeout{0, 20000};
        select(ConnectionNumber(d) + 1, &readable, nullptr, nullptr, &timeout);
        continue;
      }
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(d) && !event.xmap.override_redirect) {
        Mapped(event.xmap.window);
      }
    }
  }

  void Mapped(Window window) {
    const std::lock_guard lock(mutex_);
    if (++mappings_[window] < listFrom_ || std::find(listed_.begin(), listed_.end(), window) != listed_.end()) return;
    listed_.push_back(window);
    XChangeProperty(display_.get(), DefaultRootWindow(display_.get()), clientList_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(listed_.data()), static_cast<int>(listed_.size()));
    XFlush(display_.get());
  }

  std::unique_ptr<Display, DisplayCloser> display_;
  const int listFrom_;
  Atom clientList_ = None;
  std::mutex mutex_;
  std::map<Window, int> mappings_;
  // Format 32 properties are handed to Xlib as longs.
  std::vector<unsigned long> listed_;
  std::atomic<bool> stop_ = false;
  std::thread reader_;
};

class UnmanagedWindow : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    if (HasFatalFailure()) return;
    WriteShow();
  }
};

TEST_F(UnmanagedWindow, IsShownAgainUntilTheWindowManagerListsIt) {
  XServer x;
  ListingWindowManager manager(x.name(), 2);
  Program program(x);
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return manager.Mappings(window->id()) == 2; })) << manager.Mappings(window->id());
  EXPECT_TRUE(WaitForShow(x, program)) << program.Describe();
  // Listed from the second mapping on: a check under way then may still
  // have been answered before; none after it.
  std::this_thread::sleep_for(1500ms);
  const int mappings = manager.Mappings(window->id());
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(manager.Mappings(window->id()), mappings);
  EXPECT_LE(mappings, 3);
}

TEST_F(UnmanagedWindow, ListedAtOnceIsShownOnce) {
  XServer x;
  ListingWindowManager manager(x.name(), 1);
  Program program(x);
  const auto window = WaitForShow(x, program);
  ASSERT_TRUE(window) << program.Describe();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(manager.Mappings(window->id()), 1);
}

TEST_F(UnmanagedWindow, ErrorBoxShownAgainTakesItsAnswer) {
  WriteShow({.interval = "500\n", .slides = {kSlideColour, kSlideColour}});
  WriteFile("/opt/marvio/2.jpg", "not a picture");
  XServer x;
  ListingWindowManager manager(x.name(), 2);
  Program program(x);
  const auto box = program.WaitForDialog();
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return manager.Mappings(box->id()) == 2; })) << manager.Mappings(box->id());
  EXPECT_TRUE(WaitUntil([&] { return box->Viewable() && box->HasInputFocus(); }));
  TapKey(x.display(), XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return !box->Viewable(); }));
  EXPECT_TRUE(program.Running()) << program.Describe();
}

}  // namespace
}  // namespace e2e
