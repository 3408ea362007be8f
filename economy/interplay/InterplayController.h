#pragma once
// Turns meeting an object into the behaviour configured for the object's exact class.
//
// The table is keyed by registered type name ("Implementations.Economy.SimpleItemReceiver,
// Economy"), as data files write it; a met object of an unregistered class, of a
// subclass of a listed class, or of a class not listed is ignored.
#include <memory>
#include <string>
#include <typeinfo>

#include "economy/interplay/IInterplayObject.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "engine/scene/Component.h"
#include "engine/serialization/OrderedMap.h"

namespace economy {

using InterplayBehaviours = engine::OrderedMap<std::string, std::shared_ptr<IInterplayBehaviour>>;
using InterplayEvent = engine::Event<IInterplayBehaviour&, IInterplayObject&>;

class InterplayController : public engine::Component {
 public:
  InterplayEvent OnBehaviourExecuted;  // after a behaviour's Interplay
  InterplayEvent OnBehaviourBreaked;   // after a behaviour's Break

  // Injects every behaviour of the table, in table order.
  void Construct(engine::di::IObjectResolver& resolver);

  void Interplay(IInterplayObject& interplayObject);
  void Break(IInterplayObject& interplayObject);

  // The behaviour for exactly this class, or null.
  std::shared_ptr<IInterplayBehaviour> BehaviourFor(const std::type_info& type) const;
  // For tables made in code; the class must be registered.
  void SetBehaviour(const std::type_info& type, std::shared_ptr<IInterplayBehaviour> behaviour);

  void Serialize(engine::Archive& archive) override;

  InterplayBehaviours _interplayBehaviours;
};

}  // namespace economy
