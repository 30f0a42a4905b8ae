// What the form does with the keyboard and the pointer: a typed key goes
// to OnKeyPress, and the pointer takes the shape of what lies under it.

#include <gtk/gtk.h>

#include <optional>

#include "toolkit/dispatch.h"
#include "toolkit/form_native.h"
#include "toolkit/key_filter.h"

gboolean TForm::Native::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  const std::optional<char> typed = TypedCharacter(event->keyval, event->state);
  if (!typed) return FALSE;
  auto* form = static_cast<TForm*>(self);
  Dispatch([&] {
    char key = *typed;
    if (form->OnKeyPress) form->OnKeyPress(form, key);
  });
  return TRUE;
}

gboolean TForm::Native::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  Dispatch([&] { form->UpdatePointerShape(static_cast<int>(event->x), static_cast<int>(event->y)); });
  return FALSE;
}

void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (!native_->shownCursor) ApplyPointerShape(cursor_);
}

void TForm::UpdatePointerShape(int x, int y) {
  TCursor shape = cursor_;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) {
      shape = (*it)->Cursor();
      break;
    }
  }
  ApplyPointerShape(shape);
}

void TForm::ApplyPointerShape(TCursor shape) {
  GdkWindow* window = gtk_widget_get_window(native_->window);
  if (!window) return;  // set when the native window is created
  if (native_->shownCursor && *native_->shownCursor == shape) return;
  GdkCursorPtr& cursor = shape == TCursor::crNone ? native_->blankCursor : native_->arrowCursor;
  if (!cursor) {
    cursor.reset(gdk_cursor_new_for_display(gdk_drawable_get_display(window),
                                            shape == TCursor::crNone ? GDK_BLANK_CURSOR : GDK_LEFT_PTR));
  }
  gdk_window_set_cursor(window, cursor.get());
  native_->shownCursor = shape;
}
