#pragma once
// Keeps a navigation agent switched off until the navigation mesh exists under it:
// each time this component is enabled it waits, checking once per frame, until the
// mesh lies within `_checkRadius` of its object, then enables the agent. Disabling
// it disables the agent and cancels the wait.
#include <optional>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/Component.h"

namespace units {

class NavMeshAgentHandler : public engine::Component {
 public:
  void SetAgent(engine::Ref<engine::NavMeshAgent> agent) { _agent = std::move(agent); }
  void SetCheckRadius(float radius) { _checkRadius = radius; }

  // Whether the mesh lies within `range` of `point`.
  bool IsOnNavMesh(const engine::Vector3& point, float range) const;

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> EnableWhenOnMesh(engine::CancellationToken token);

  engine::Ref<engine::NavMeshAgent> _agent;
  float _checkRadius = 0;
  std::optional<engine::CancellationTokenSource> _cancellationSource;
};

}  // namespace units
