/*
 * Each enable starts its own coroutine, which tests the mesh under the object and then switches
 * the agent on. Disabling acts on the agent at once and on the coroutine through its token.
 */
#include "units/movement/NavMeshAgentHandler.h"

#include "engine/async/Wait.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace units {

bool NavMeshAgentHandler::IsOnNavMesh(const engine::Vector3& point, float range) const {
  engine::NavMeshHit hit;
  return engine::NavMesh::SamplePosition(point, hit, range);
}

void NavMeshAgentHandler::OnEnable() {
  // Replaces the source that the last disable cancelled, so the new wait gets a token of its own.
  _cancellationSource.emplace();
  StartRoutine(EnableWhenOnMesh(_cancellationSource->Token()));
}

void NavMeshAgentHandler::OnDisable() {
  if (engine::NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(false);
  if (_cancellationSource) _cancellationSource->Cancel();
}

engine::Task<void> NavMeshAgentHandler::EnableWhenOnMesh(engine::CancellationToken token) {
  // The component may be gone when the wait resumes, so the condition and the code after it test
  // this reference instead of using `this`.
  engine::Ref<NavMeshAgentHandler> self(this);
  auto onMesh = [self] { return self && self->IsOnNavMesh(self->GetTransform().Position(), self->_checkRadius); };
  co_await engine::Until(onMesh, token);
  if (self)
    if (engine::NavMeshAgent* agent = self->_agent.Get()) agent->SetEnabled(true);
}

void NavMeshAgentHandler::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_agent", _agent);
  archive.Field("_checkRadius", _checkRadius);
}

}  // namespace units
