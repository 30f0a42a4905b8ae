#pragma once
// Base of every component: a name, an owner that frees it, and the
// loading state a component is in while its stored description is read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key is the typed character; a handler may change it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // Owned components in creation order.
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // Called once every stored property has been assigned.
  virtual void Loaded() { loading_ = false; }

 protected:
  // Frees the owned components, the last created first. A class whose
  // components call back into it runs this first in its own destructor.
  void DestroyComponents();

 private:
  void Insert(TComponent* component);
  void Release(TComponent* component);

  std::string name_;
  TComponent* owner_;
  bool loading_ = false;
  std::vector<std::unique_ptr<TComponent>> components_;
};
