#pragma once
// A window: one native borderless top-level window that paints its
// controls in stacking order. A form class of the program publishes its
// component fields and handler methods by name, so that loading its stored
// description can fill the fields and bind the events.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/control.h"
#include "toolkit/creation_work.h"
#include "toolkit/graphics.h"

enum class TBorderStyle { bsNone, bsSizeable };
enum class TPosition { poDesigned, poScreenCenter };
enum class TWindowState { wsNormal, wsFullScreen };

class TForm : public TControlHost {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // The class name its stored description is found by ("TForm1").
  virtual const char* ClassName() const = 0;

  // Ends the form's creation once its stored description is loaded
  // (form_loader.h): runs OnCreate, applies the full-screen size and the
  // resolution scaling (when both the application and the form are Scaled),
  // and creates the native window.
  void FinishCreation(bool applicationScaled);
  // From the loading of the description until FinishCreation has scaled
  // the controls: the controls wait to size themselves (DefersSizing), and
  // the stored pictures decode on a thread of their own (creation_work.h)
  // while the window's creation goes on.
  void BeginCreation() { creating_ = true; }
  bool DefersSizing() const override { return creating_; }
  // A stored picture for `picture`: decoded on that thread while the
  // window is created, at once otherwise.
  void LoadStoredPicture(TPicture& picture, const std::string& className, std::span<const unsigned char> bytes);
  // The description is loaded: the creation's own work starts.
  void StartCreationWork();
  // Its loading failed: the creation ends with none of that work.
  void AbandonCreation();

  // Geometry of the window in its normal state.
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetClientWidth(int width) { SetWidth(width); }
  void SetClientHeight(int height) { SetHeight(height); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool Scaled() const { return scaled_; }
  void SetScaled(bool scaled) { scaled_ = scaled; }
  int DesignTimePPI() const { return 96; }
  // An icon file (ICO) given to the desktop as large and small icon.
  void SetIcon(std::span<const unsigned char> icoBytes);
  bool Visible() const { return visible_; }

  TNotifyEvent OnCreate;
  TKeyPressEvent OnKeyPress;

  // Makes the window visible, full screen if its state says so, in front.
  void Show();
  // The visual controls in stacking order, lowest first.
  const std::vector<TControl*>& Controls() const { return controls_; }

  // For the description loader: the field a component of that name fills,
  // and the handler a method name binds.
  template <class C>
  void PublishField(const std::string& name, C*& field) {
    fields_[name] = [&field](TComponent* component) {
      field = dynamic_cast<C*>(component);
      return field != nullptr;
    };
  }
  void PublishMethod(const std::string& name, TNotifyEvent method) { notifyMethods_[name] = std::move(method); }
  void PublishMethod(const std::string& name, TKeyPressEvent method) { keyMethods_[name] = std::move(method); }
  // False when no field of that name takes a component of that class.
  bool BindField(const std::string& name, TComponent* component) const;
  const TNotifyEvent* FindNotifyMethod(const std::string& name) const;
  const TKeyPressEvent* FindKeyPressMethod(const std::string& name) const;

  // Called by controls.
  void AddControl(TControl* control) override;
  void RemoveControl(TControl* control) override;
  void InvalidateRect(const TRect& rect) override;
  GtkWidget* Widget() const override;

 private:
  // The native window, its signal handlers, back buffer and pointer shapes
  // (form_native.h).
  struct Native;

  void ApplyResolutionScaling(bool applicationScaled);
  // The creation's work taken in, the controls sized.
  void EndCreation();
  // Gives the native window the position and size of the present state.
  void ApplyGeometry();
  void ApplyPointerShape(TCursor shape);
  void PaintArea(cairo_t* cr, const TRect& area);
  // The window's background follows the slide under all of it (painting).
  void UpdateWindowBackground();
  // Paints one control at its box, clipped to it.
  static void PaintControl(cairo_t* cr, TControl& control);
  // The index of the first control a paint of the area must draw: the
  // number of controls when the window's own background shows there.
  std::size_t FirstControlToPaint(const TRect& area) const;
  void UpdatePointerShape(int x, int y);

  std::unique_ptr<Native> native_;
  TRect bounds_;
  std::string caption_;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  TWindowState windowState_ = TWindowState::wsNormal;
  TCursor cursor_ = TCursor::crDefault;
  TColor color_ = clDefault;
  bool scaled_ = true;
  bool visible_ = false;
  bool creating_ = false;
  CreationWork creationWork_;
  std::vector<TControl*> controls_;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> notifyMethods_;
  std::map<std::string, TKeyPressEvent> keyMethods_;
};
