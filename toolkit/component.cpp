#include "toolkit/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  // Deleted by someone other than its owner (a constructor that threw, for
  // one): the owner must not free it a second time.
  if (owner_) owner_->Release(this);
}

void TComponent::Insert(TComponent* component) { components_.emplace_back(component); }

void TComponent::Release(TComponent* component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [component](const auto& owned) { return owned.get() == component; });
  if (it != components_.end()) {
    static_cast<void>(it->release());  // it is being freed by whoever deleted it
    components_.erase(it);
  }
}

void TComponent::DestroyComponents() {
  // The last created first; each is out of the list before it is freed.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last.reset();
  }
}
