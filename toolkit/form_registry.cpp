// What the form knows by name and by list: the fields and handlers its
// class publishes for the description loader, and its controls in
// stacking order.

#include "toolkit/form.h"

bool TForm::BindField(const std::string& name, TComponent* component) const {
  auto it = fields_.find(name);
  return it != fields_.end() && it->second(component);
}

const TNotifyEvent* TForm::FindNotifyMethod(const std::string& name) const {
  auto it = notifyMethods_.find(name);
  return it == notifyMethods_.end() ? nullptr : &it->second;
}

const TKeyPressEvent* TForm::FindKeyPressMethod(const std::string& name) const {
  auto it = keyMethods_.find(name);
  return it == keyMethods_.end() ? nullptr : &it->second;
}

void TForm::AddControl(TControl* control) { controls_.push_back(control); }

void TForm::RemoveControl(TControl* control) { std::erase(controls_, control); }
