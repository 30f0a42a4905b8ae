#include "toolkit/form.h"

#include <gtk/gtk.h>

#include "runtime/startup_marks.h"
#include "toolkit/default_icons.h"
#include "toolkit/dispatch.h"
#include "toolkit/icon.h"
#include "toolkit/screen.h"
#include "toolkit/text_layout.h"
#include "toolkit/unmanaged_window.h"

namespace {

bool HasOwnIcons(GtkWindow* window) {
  GList* icons = gtk_window_get_icon_list(window);
  g_list_free(icons);
  return icons != nullptr;
}

}  // namespace

void TForm::FinishCreation(bool applicationScaled) {
  const TWindowState stateBefore = windowState_;
  Dispatch([this] {
    if (OnCreate) OnCreate(this);
  });
  if (stateBefore != windowState_ && windowState_ == TWindowState::wsFullScreen) {
    bounds_.Width = Screen->Width();
    bounds_.Height = Screen->Height();
  }
  ApplyResolutionScaling(applicationScaled);
  EndCreation();
  if (!HasOwnIcons(GTK_WINDOW(Widget()))) SettleDefaultIcons();
  gtk_widget_realize(Widget());
  ApplyPointerShape(cursor_);
}

void TForm::LoadStoredPicture(TPicture& picture, const std::string& className, std::span<const unsigned char> bytes) {
  if (!creating_) {
    picture.LoadFromData(className, bytes);
    return;
  }
  creationWork_.Add(picture, picture.PrepareData(className, bytes));
}

void TForm::StartCreationWork() {
  if (!creating_) return;
  creationWork_.Start();
  PrepareFontLibrary();
}

void TForm::EndCreation() {
  if (!creating_) return;
  creating_ = false;
  std::exception_ptr failure;
  try {
    creationWork_.Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  for (TControl* control : controls_) control->SettleSize();
  if (failure) std::rethrow_exception(failure);
}

void TForm::AbandonCreation() {
  creating_ = false;
  creationWork_.Drop();
}

void TForm::ApplyResolutionScaling(bool applicationScaled) {
  if (!applicationScaled || !scaled_) return;
  const int pixelsPerInch = Screen->PixelsPerInch();
  if (pixelsPerInch == DesignTimePPI()) return;
  // At 120 pixels per inch the controls scale by 120 to 96; bounds_ is not scaled here.
  for (TControl* control : controls_) control->ScaleToResolution(pixelsPerInch, DesignTimePPI());
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  gtk_window_set_title(GTK_WINDOW(Widget()), caption_.c_str());
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  gtk_window_set_decorated(GTK_WINDOW(Widget()), style != TBorderStyle::bsNone);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  InvalidateRect({0, 0, bounds_.Width, bounds_.Height});
}

void TForm::SetIcon(std::span<const unsigned char> icoBytes) { SetWindowIcons(GTK_WINDOW(Widget()), icoBytes); }

void TForm::Show() {
  visible_ = true;
  ApplyGeometry();
  if (windowState_ == TWindowState::wsFullScreen) gtk_window_fullscreen(GTK_WINDOW(Widget()));
  UpdateWindowBackground();  // so that the display shows the slide as it maps the window
  gtk_widget_show(Widget());
  gtk_window_present(GTK_WINDOW(Widget()));
  ShowAgainWhileUnmanaged(GTK_WINDOW(Widget()));
  MarkStartup("shown");
}
