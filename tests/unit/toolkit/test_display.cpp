#include "tests/unit/toolkit/test_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "toolkit/application.h"

XvfbServer::XvfbServer(const std::string& screen, int dpi) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives a test that crashed
    freopen("/dev/null", "w", stderr);  // its probing of taken display numbers
    const std::string fd = std::to_string(fds[1]);
    const std::string dpiText = std::to_string(dpi);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", dpiText.c_str(),
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[32];
  std::string number;
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
    number.append(buffer, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void UseTestDisplay() {
  static std::unique_ptr<XvfbServer> server;
  if (server) return;
  server = std::make_unique<XvfbServer>("800x600x24", 96);
  setenv("DISPLAY", server->DisplayName().c_str(), 1);
  int argc = 1;
  static char name[] = "toolkit_tests";
  static char* args[] = {name, nullptr};
  char** argv = args;
  InitializeToolkit(argc, argv);
}

bool RunLoopUntil(const std::function<bool()>& done, int watchdogMs) {
  const gint64 end = g_get_monotonic_time() + watchdogMs * 1000LL;
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    if (!gtk_main_iteration_do(FALSE)) continue;
  }
  return true;
}

void RunLoopUntilSettled() {
  const bool settled = RunLoopUntil([] {
    if (gtk_events_pending()) return false;
    gdk_window_process_all_updates();
    gdk_flush();  // waits until the display has done every request
    return !gtk_events_pending();
  });
  if (!settled) ADD_FAILURE() << "the main loop did not settle within 5 s";
}

GtkMessageDialog* OpenMessageBox() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkMessageDialog* box = nullptr;
  for (GList* item = toplevels; item; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      box = GTK_MESSAGE_DIALOG(item->data);
    }
  }
  g_list_free(toplevels);
  return box;
}

void ClickBoxButton(GtkMessageDialog* box, const std::string& label) {
  GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(box))));
  GtkButton* found = nullptr;
  for (GList* item = buttons; item; item = item->next) {
    if (GTK_IS_BUTTON(item->data) && gtk_button_get_label(GTK_BUTTON(item->data)) == label) {
      found = GTK_BUTTON(item->data);
    }
  }
  g_list_free(buttons);
  ASSERT_NE(found, nullptr) << "no button " << label;
  gtk_button_clicked(found);
}

void WhenMessageBoxOpens(std::function<void(GtkMessageDialog*)> act) {
  auto* pending = new std::function<void(GtkMessageDialog*)>(std::move(act));
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* action = static_cast<std::function<void(GtkMessageDialog*)>*>(data);
        GtkMessageDialog* box = OpenMessageBox();
        if (!box || !gtk_widget_get_mapped(GTK_WIDGET(box))) return G_SOURCE_CONTINUE;
        (*action)(box);
        delete action;
        return G_SOURCE_REMOVE;
      },
      pending);
}
