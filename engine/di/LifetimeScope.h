#pragma once
// A scene scope: a component that builds a container for the objects of its scene.
//
// Promises:
// - Build() builds once: Configure(builder), then the container's build steps (see
//   Container.h), then InjectGameObject on each live object of AutoInjectObjects, in
//   list order (the scope's own object may be listed). Later calls do nothing. A
//   failure propagates and leaves the scope unbuilt.
// - The parent is `parent` when set (built first if it is not yet); otherwise, for a
//   scope not marked root, the root scope: the most recently built live scope marked
//   with SetAsRoot(). A root scope without `parent` has none.
// - BuildScopesOf(batch), the world's injection callback for a batch, builds every
//   autoRun scope of the batch's objects, in batch order, before any of them awakes.
//   A scope that fails to build is logged (Log::Error) and the others still build.
//   With autoRun false a scope builds only when Build() is called.
// - When the component is destroyed (OnDestroy, i.e. if it had awoken) it disposes
//   its container. Tearing down the World destroys every live object with its notices,
//   so the scopes still in it dispose their containers then.
#include <memory>
#include <vector>

#include "engine/di/Container.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::di {

class LifetimeScope : public Component {
 public:
  std::vector<Ref<GameObject>> AutoInjectObjects;
  bool autoRun = true;
  Ref<LifetimeScope> parent;

  // Data files: "autoRun", "parent", "autoInjectGameObjects" (objects injected in order).
  void Serialize(Archive& archive) override;

  void SetAsRoot(bool root = true) { isRoot_ = root; }
  bool IsRoot() const { return isRoot_; }

  void Build();
  bool IsBuilt() const { return container_ != nullptr; }
  // Null until built.
  const std::shared_ptr<engine::di::Container>& Container() const { return container_; }

  // The most recently built live root scope, or null.
  static LifetimeScope* Root();
  static void BuildScopesOf(const std::vector<GameObject*>& batch);

 protected:
  virtual void Configure(ContainerBuilder&) {}
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::di::Container> container_;
  bool isRoot_ = false;
};

}  // namespace engine::di
