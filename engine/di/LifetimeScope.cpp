/*
 * Builds a container per scope and keeps a process-wide list of root scopes. Build() settles the
 * parent first, building it if needed, then makes a child container of it or a standalone one.
 * Serialize() must have filled the fields before that, as they steer both the parent choice and
 * the injected objects.
 */
#include "engine/di/LifetimeScope.h"

#include "engine/serialization/Archive.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine::di {

void LifetimeScope::Serialize(Archive& archive) {
  archive.Field("autoRun", autoRun);
  archive.Field("parent", parent);
  archive.Field("autoInjectGameObjects", AutoInjectObjects);
}

namespace {
std::vector<Ref<LifetimeScope>>& Roots() {
  static std::vector<Ref<LifetimeScope>> roots;
  return roots;
}
}  // namespace

LifetimeScope* LifetimeScope::Root() {
  auto& roots = Roots();
  // Pruning happens on lookup because OnDestroy() never removes a scope from this list. A disposed
  // container still counts as built, hence the separate IsDisposed() test.
  std::erase_if(roots, [](const Ref<LifetimeScope>& r) { return !r || !r->IsBuilt() || r->Container()->IsDisposed(); });
  return roots.empty() ? nullptr : roots.back().Get();
}

void LifetimeScope::Build() {
  if (container_) return;
  LifetimeScope* parentScope = parent.Get();
  if (!parentScope && !isRoot_) parentScope = Root();
  if (parentScope == this) parentScope = nullptr;
  if (parentScope && !parentScope->IsBuilt()) parentScope->Build();

  auto configure = [this](ContainerBuilder& builder) {
    Configure(builder);
    builder.RegisterBuildCallback([this](IObjectResolver& resolver) {
      // A copy keeps the loop valid if injected code changes the list.
      std::vector<Ref<GameObject>> objects = AutoInjectObjects;
      for (const Ref<GameObject>& object : objects)
        if (GameObject* o = object.Get()) resolver.InjectGameObject(*o);
    });
  };
  if (parentScope) {
    container_ = parentScope->container_->CreateChild(configure);
  } else {
    ContainerBuilder builder;
    configure(builder);
    container_ = builder.Build();
  }
  // Reached only after a successful build, so a root that threw is never offered as a parent.
  if (isRoot_) Roots().emplace_back(this);
}

void LifetimeScope::BuildScopesOf(const std::vector<GameObject*>& batch) {
  for (GameObject* object : batch)
    for (LifetimeScope* scope : object->GetComponents<LifetimeScope>()) {
      // A scope may already be built here as the parent of an earlier one.
      if (!scope->autoRun || scope->IsBuilt()) continue;
      try {
        scope->Build();
      } catch (const std::exception& e) {
        Log::Error("Building the scope on \"{}\" failed: {}", object->Name(), e.what());
      }
    }
}

void LifetimeScope::OnDestroy() {
  if (container_) container_->Dispose();
}

}  // namespace engine::di
