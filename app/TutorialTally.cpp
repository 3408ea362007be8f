/*
 * Listens to the tutorial manager's anchor activations and counts each anchor's behaviours by
 * shortened type name. Attach can be repeated every frame: it does nothing until the container
 * yields a manager, then subscribes once. From then on each activation reaches Count, which keeps
 * kinds in first-seen order.
 */
#include "app/TutorialTally.h"

#include <algorithm>
#include <string_view>

#include "engine/di/Container.h"
#include "engine/serialization/TypeRegistry.h"
#include "presentation/tutorial/TutorialStepAnchor.h"

namespace app {
namespace {

// "Implementations.Presentation.TutorialStepSetText, Presentation" -> "SetText".
std::string Kind(const presentation::ITutorialStepBehavior& behaviour) {
  std::string name = engine::TypeRegistry::DisplayName(typeid(behaviour));
  if (const auto comma = name.find(','); comma != std::string::npos) name.resize(comma);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  constexpr std::string_view kPrefix = "TutorialStep";
  // The size test keeps a type named just "TutorialStep" from ending up with an empty kind.
  if (name.starts_with(kPrefix) && name.size() > kPrefix.size()) name.erase(0, kPrefix.size());
  return name;
}

}  // namespace

// The handler captures this, so it must not outlive the tally. If the manager is already gone,
// there is nothing to unsubscribe from.
TutorialTally::~TutorialTally() {
  if (auto manager = manager_.lock()) manager->OnAnchorActivating.Unsubscribe(activating_);
}

void TutorialTally::Attach(engine::di::Container* container) {
  if (attached_ || !container) return;
  auto manager = container->TryResolve<presentation::TutorialManager>();
  if (!manager) return;
  attached_ = true;
  manager_ = manager;
  activating_ = [this](presentation::TutorialStepAnchor& anchor) { Count(anchor); };
  manager->OnAnchorActivating.Subscribe(activating_);
}

void TutorialTally::Count(const presentation::TutorialStepAnchor& anchor) {
  for (const auto& behaviour : anchor._tutorialStepBehaviors) {
    if (!behaviour) continue;
    const std::string kind = Kind(*behaviour);
    auto found = std::find_if(applied_.begin(), applied_.end(), [&](const auto& entry) { return entry.first == kind; });
    if (found == applied_.end())
      applied_.emplace_back(kind, 1);
    else
      ++found->second;
  }
}

}  // namespace app
