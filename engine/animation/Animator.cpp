/*
 * Keeps animator parameters and runs layered state machines on them. Each frame
 * AnimatorSystem::Tick calls Update on the enabled animators; for each layer, EvaluateLayer moves
 * time, Advance calls clip events, and TestTransitions picks a transition and tells behaviours
 * through Notify. Events and behaviours are outside code that may reset the animator in the middle
 * of this, so ResetState raises generation_, and Advance and Notify compare it after each call. A
 * mismatch returns false up the chain and ends the pass, because layer states and indexes taken
 * earlier no longer apply.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/events/InspectorEvent.h"
#include "engine/input/WorldLocal.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace engine {

// The enabled animators of a world, evaluated once per frame after LateUpdate.
class AnimatorSystem {
 public:
  void Add(Animator* animator) { animators_.push_back(animator); }
  void Remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    // During a tick the slot is only emptied: erasing would shift later animators down, and the
    // index loop would skip one.
    if (ticking_) {
      *it = nullptr;
      holes_ = true;
    } else {
      animators_.erase(it);
    }
  }
  void Tick() {
    ticking_ = true;
    // Animators enabled during the tick land beyond this count and wait for the next one.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Animator* animator = animators_[i];
      if (!animator || !animator->controller_) continue;
      float dt = animator->updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
      try {
        animator->Update(dt);
      } catch (const std::exception& e) {
        // The slot is read again because the animator may have been removed before the exception,
        // and then its name must not be asked for. The loop goes on with the others.
        Log::Error("Exception in the animator of \"{}\": {}", animators_[i] ? animator->GetGameObject().Name() : "",
                   e.what());
      }
    }
    ticking_ = false;
    if (holes_) {
      std::erase(animators_, nullptr);
      holes_ = false;
    }
  }

 private:
  // Raw pointers, not owned: an animator must be removed in OnDisable before it dies.
  std::vector<Animator*> animators_;
  bool ticking_ = false;
  bool holes_ = false;
};

namespace {

// The name getters return references, so the empty answer needs an object that outlives the call.
const std::string kNoName;

// Indexed by the enum's value, so the order must match AnimatorUpdateMode.
const char* const kUpdateModes[] = {"Normal", "UnscaledTime"};

}  // namespace

int Animator::StringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    // Going through unsigned char keeps bytes above 127 from being sign-extended into the high
    // bits. The result may be negative: "a" hashes to 0xE40C292C, which is -468965076 as an int.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

// ---------------------------------------------------------------- parameters

void Animator::SetFloat(int id, float value) {
  FloatParameter& p = floats_[id];
  p.value = value;
  p.velocity = 0;
  p.request = {value, 0};
}

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
  FloatParameter& p = floats_[id];
  // Recorded before any early return, so LastFloatRequest reports the target even when the value
  // does not move.
  p.request = {value, dampTime};
  if (dampTime <= 0) {
    p.value = value;
    p.velocity = 0;
    return;
  }
  if (deltaTime <= 0) return;
  // Critically damped spring (the usual smooth-damp step), with settling time dampTime.
  float omega = 2.0f / dampTime;
  // Moving from 0 toward 1 at rest with dampTime 1 and deltaTime 0.5: omega is 2, x is 1, decay is
  // 1 / 2.715 = 0.368, change and temp are both -1, so next is 1 - 2 * 0.368 = 0.26 and the
  // velocity becomes 0.74.
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = p.value - value;
  float temp = (p.velocity + omega * change) * deltaTime;
  p.velocity = (p.velocity - omega * temp) * decay;
  float next = value + (change + temp) * decay;
  // Never overshoot the target.
  if ((value - p.value > 0) == (next > value)) {
    next = value;
    p.velocity = 0;
  }
  p.value = next;
}

float Animator::GetFloat(int id) const {
  // Looked up with find, since operator[] would create the parameter on a mere read.
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second.value;
}

std::optional<Animator::FloatRequest> Animator::LastFloatRequest(int id) const {
  auto it = floats_.find(id);
  if (it == floats_.end()) return std::nullopt;
  return it->second.request;
}

bool Animator::GetBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

int Animator::GetInteger(int id) const {
  auto it = ints_.find(id);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::SetTrigger(int id) {
  Trigger& t = triggers_[id];
  t.set = true;
  // Counts calls, not changes: setting a trigger that is already set still adds one.
  ++t.count;
}

void Animator::ResetTrigger(int id) { triggers_[id].set = false; }

bool Animator::IsTriggerSet(int id) const {
  auto it = triggers_.find(id);
  return it != triggers_.end() && it->second.set;
}

int Animator::TriggerCount(int id) const {
  auto it = triggers_.find(id);
  return it == triggers_.end() ? 0 : it->second.count;
}

void Animator::Rebind() { ResetState(true); }

void Animator::ResetState(bool forgetCounts) {
  floats_.clear();
  bools_.clear();
  ints_.clear();
  if (forgetCounts)
    triggers_.clear();
  else
    for (auto& [id, trigger] : triggers_) trigger.set = false;
  // Must follow the clearing, which would otherwise wipe the defaults again.
  ApplyDefaults();
  // An empty list makes the next Update rebuild it, so each layer enters its default state afresh.
  layers_.clear();
  ++generation_;
}

void Animator::ApplyDefaults() {
  const AnimatorController* controller = controller_.Get();
  if (!controller) return;
  for (const AnimatorParameter& p : controller->parameters) {
    switch (p.type) {
      // Going through SetFloat also records the default as the last float request.
      case AnimatorParameterType::Float: SetFloat(p.hash, p.defaultFloat); break;
      case AnimatorParameterType::Int: ints_[p.hash] = p.defaultInt; break;
      case AnimatorParameterType::Bool: bools_[p.hash] = p.defaultBool; break;
      case AnimatorParameterType::Trigger: break;
    }
  }
}

// ---------------------------------------------------------------- state machine

void Animator::SetController(Ref<AnimatorController> controller) {
  controller_ = std::move(controller);
  // Forces new behaviour copies even when the same controller is set again. The reset comes after
  // the assignment because ApplyDefaults reads the new controller.
  behavioursMade_ = false;
  ResetState(false);
}

int Animator::LayerCount() const {
  const AnimatorController* controller = controller_.Get();
  return controller ? static_cast<int>(controller->layers.size()) : 0;
}

const std::string& Animator::CurrentStateName(int layer) const {
  const AnimatorController* controller = controller_.Get();
  // Checked against layers_, which Update fills, and not against the controller's layers, so a
  // valid layer has no name until it is evaluated.
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return kNoName;
  int current = layers_[static_cast<std::size_t>(layer)].current;
  return current < 0 ? kNoName : controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(current)].name;
}

const std::string& Animator::NextStateName(int layer) const {
  const AnimatorController* controller = controller_.Get();
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return kNoName;
  int next = layers_[static_cast<std::size_t>(layer)].next;
  return next < 0 ? kNoName : controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(next)].name;
}

float Animator::CurrentNormalizedTime(int layer) const {
  const AnimatorController* controller = controller_.Get();
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const LayerState& state = layers_[static_cast<std::size_t>(layer)];
  if (state.current < 0) return 0;
  return NormalizedTime(controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state.current)],
                        state.time);
}

bool Animator::IsInTransition(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<std::size_t>(layer)].next >= 0;
}

float Animator::NormalizedTime(const AnimatorState& state, float time) const {
  float duration = state.Duration();
  // Not wrapped for loops: 1.25 seconds in a state of 0.5 seconds gives 2.5. A state of no
  // duration counts as finished, so an exit time up to 1 is reached at once.
  return duration <= 0 ? 1.0f : time / duration;
}

// Builds one flat list for all layers, plus the index where each state's behaviours start, which
// Notify uses to find its range. The result is kept until the controller changes.
const std::vector<std::shared_ptr<StateMachineBehaviour>>& Animator::Behaviours() {
  const AnimatorController* controller = controller_.Get();
  if (behavioursMade_ && behavioursOf_ == controller) return behaviours_;
  behavioursMade_ = true;
  behavioursOf_ = controller;
  behaviours_.clear();
  stateBehaviourStart_.clear();
  if (!controller) return behaviours_;
  for (const AnimatorLayer& layer : controller->layers) {
    std::vector<std::size_t> starts;
    for (const AnimatorState& state : layer.states) {
      starts.push_back(behaviours_.size());
      for (const auto& configured : state.behaviours) {
        if (!configured) continue;
        try {
          // Copying through JSON gives each animator its own instances, so state kept in a
          // behaviour is not shared through the controller. A failed copy is logged and left out;
          // the start indexes stay right because they come from the list's actual size.
          behaviours_.push_back(FromJson<std::shared_ptr<StateMachineBehaviour>>(ToJson(configured)));
        } catch (const std::exception& e) {
          Log::Error("Animator of \"{}\": cannot copy a behaviour of state \"{}\": {}", GetGameObject().Name(),
                     state.name, e.what());
        }
      }
    }
    // One extra entry closes the last state's range. States with 2, 0 and 1 behaviours in the
    // first layer give 0, 2, 2, 3: the second state's range, 2 to 2, is empty.
    starts.push_back(behaviours_.size());
    stateBehaviourStart_.push_back(std::move(starts));
  }
  return behaviours_;
}

void Animator::Update(float deltaTime) {
  const AnimatorController* controller = controller_.Get();
  if (!controller) return;
  // Must run before the layers, since Notify indexes the table it fills.
  Behaviours();
  if (layers_.size() != controller->layers.size()) layers_.assign(controller->layers.size(), LayerState{});
  for (std::size_t i = 0; i < controller->layers.size(); ++i)
    if (!EvaluateLayer(static_cast<int>(i), deltaTime)) return;
}

bool Animator::EvaluateLayer(int index, float dt) {
  const auto i = static_cast<std::size_t>(index);
  const AnimatorLayer& layer = controller_->layers[i];
  if (layer.states.empty()) return true;
  // Entering uses up this evaluation without advancing time. The fresh flag makes the next advance
  // include time 0, so an event placed there is still called.
  if (layers_[i].current < 0) {
    layers_[i] = LayerState{};
    layers_[i].current = layer.defaultIndex;
    layers_[i].fresh = true;
    if (!Notify(index, layer.defaultIndex, true)) return false;
    return TestTransitions(index);
  }

  LayerState& l = layers_[i];
  const AnimatorState& current = layer.states[static_cast<std::size_t>(l.current)];
  float from = l.time;
  l.time += dt * current.speed;
  bool fromStart = l.fresh;
  l.fresh = false;
  if (!Advance(index, l.current, from, l.time, fromStart)) return false;

  LayerState& m = layers_[i];
  if (m.next >= 0) {
    const AnimatorState& destination = layer.states[static_cast<std::size_t>(m.next)];
    m.nextTime += dt * destination.speed;
    m.elapsed += dt;
    // With a duration of 0.25 and steps of 0.1, the transition ends on the third step, at 0.3. At
    // speed 1 the destination becomes current at time 0.3, and its events from 0 to 0.3 are called
    // now, having been held back until here.
    if (m.elapsed >= m.duration) {
      m.current = m.next;
      m.time = m.nextTime;
      m.next = -1;
      if (!Advance(index, m.current, 0, m.time, true)) return false;
    }
  }
  return TestTransitions(index);
}

bool Animator::Advance(int layer, int stateIndex, float from, float to, bool fromStart) {
  const AnimatorState& state =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(stateIndex)];
  const AnimationClip* clip = state.clip.Get();
  // Time that runs backwards, as with a negative speed, calls no events.
  if (!clip || clip->Events().empty() || to < from) return true;

  const float length = clip->Length();
  std::vector<const AnimationClipEvent*> due;
  // The start is left out except on a state's first advance, because the previous window already
  // included it: an event at 0.3 is called by the step 0.2 to 0.3 and not again by 0.3 to 0.4.
  auto inWindow = [&](float t) { return (fromStart ? t >= from : t > from) && t <= to; };
  if (!clip->IsLooping() || length <= 0) {
    for (const AnimationClipEvent& e : clip->Events())
      if (inWindow(e.time)) due.push_back(&e);
  } else {
    // Pass by pass, so that every pass through the clip calls its events in order.
    constexpr double kMostPasses = 64;
    // For a length of 0.5 and a step from 0.4 to 1.2, passes 0 to 2 are tried. An event at 0.1
    // falls at 0.1, 0.6 and 1.1, and the last two are called. The cap on passes bounds the work
    // when a step is huge or the clip tiny.
    double first = std::floor(static_cast<double>(from) / length);
    double last = std::min(static_cast<double>(std::floor(to / length)), first + kMostPasses);
    for (double pass = first; pass <= last; ++pass)
      for (const AnimationClipEvent& e : clip->Events())
        if (e.time <= length && inWindow(static_cast<float>(pass * length + e.time))) due.push_back(&e);
  }
  if (due.empty()) return true;

  // Copies: a call may change the clip or this object's components.
  std::vector<AnimationClipEvent> calls;
  for (const AnimationClipEvent* e : due) calls.push_back(*e);
  // Lets the warning below ask whether the clip still exists after the calls.
  Ref<AnimationClip> clipRef(const_cast<AnimationClip*>(clip));
  const std::uint64_t generation = generation_;
  for (const AnimationClipEvent& call : calls) {
    // Gathered anew for each event, so a component added by one event can receive the next. A
    // component destroyed by an earlier receiver gives null and is skipped.
    std::vector<Ref<Component>> receivers;
    for (const auto& component : GetGameObject().Components()) receivers.emplace_back(component.get());
    bool received = false;
    for (const Ref<Component>& receiver : receivers)
      if (Component* c = receiver.Get()) received |= InspectorEvent::CallWithRecord(*c, call.method, call.record);
    if (!received)
      Log::Warning("Animation event \"{}\" of clip \"{}\" has no receiver on \"{}\"", call.method,
                   clipRef ? clipRef->Name() : std::string(), GetGameObject().Name());
    if (generation_ != generation) return false;
  }
  return true;
}

// Conditions are joined by "and", so a transition with no conditions and no exit time holds at
// once. Testing consumes nothing; triggers are reset only once a transition is chosen.
bool Animator::Holds(const AnimatorTransition& transition, const AnimatorState& source, float sourceTime) const {
  if (transition.hasExitTime && NormalizedTime(source, sourceTime) < transition.exitTime) return false;
  for (const AnimatorCondition& c : transition.conditions) {
    bool holds = false;
    switch (c.type) {
      case AnimatorParameterType::Float: {
        float v = GetFloat(c.hash);
        // Both comparisons are strict: a value equal to the threshold satisfies neither.
        holds = c.mode == AnimatorConditionMode::Greater ? v > c.threshold : v < c.threshold;
        break;
      }
      case AnimatorParameterType::Int: {
        int v = GetInteger(c.hash);
        // Equality uses the threshold cut to an integer, while Greater and Less keep its fraction:
        // with 2.5, a value of 2 passes Less, and Equals tests against 2.
        auto threshold = static_cast<int>(c.threshold);
        switch (c.mode) {
          case AnimatorConditionMode::Greater: holds = static_cast<float>(v) > c.threshold; break;
          case AnimatorConditionMode::Less: holds = static_cast<float>(v) < c.threshold; break;
          case AnimatorConditionMode::Equals: holds = v == threshold; break;
          default: holds = v != threshold; break;
        }
        break;
      }
      case AnimatorParameterType::Bool:
        holds = GetBool(c.hash) == (c.mode == AnimatorConditionMode::If);
        break;
      case AnimatorParameterType::Trigger:
        holds = IsTriggerSet(c.hash) == (c.mode == AnimatorConditionMode::If);
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Starts at most one transition per evaluation, so a chain of transitions that already hold moves
// one state per frame.
bool Animator::TestTransitions(int index) {
  const auto i = static_cast<std::size_t>(index);
  const AnimatorLayer& layer = controller_->layers[i];
  const LayerState& l = layers_[i];
  const int source = l.next >= 0 ? l.next : l.current;
  const float sourceTime = l.next >= 0 ? l.nextTime : l.time;
  const AnimatorState& sourceState = layer.states[static_cast<std::size_t>(source)];

  const AnimatorTransition* chosen = nullptr;
  for (const AnimatorTransition& t : layer.anyStateTransitions) {
    // Without this, an any-state transition whose conditions stay true would restart its own
    // destination at every evaluation.
    if (t.destinationIndex == source && !t.canTransitionToSelf) continue;
    if (Holds(t, sourceState, sourceTime)) {
      chosen = &t;
      break;
    }
  }
  if (!chosen)
    for (const AnimatorTransition& t : sourceState.transitions)
      if (Holds(t, sourceState, sourceTime)) {
        chosen = &t;
        break;
      }
  if (!chosen) return true;

  // Done before the behaviours are told, so a trigger that one of them sets again survives for the
  // next test.
  for (const AnimatorCondition& c : chosen->conditions)
    if (c.type == AnimatorParameterType::Trigger) ResetTrigger(c.hash);
  LayerState& s = layers_[i];
  const int destination = chosen->destinationIndex;
  // Interrupting a running transition first makes its destination the current state, with the time
  // it has gathered, so the new transition leaves from there.
  if (s.next >= 0) {
    s.current = s.next;
    s.time = s.nextTime;
  }
  s.fresh = false;
  if (chosen->duration <= 0) {
    s.current = destination;
    s.time = 0;
    s.fresh = true;
    s.next = -1;
  } else {
    s.next = destination;
    s.nextTime = 0;
    s.elapsed = 0;
    s.duration = chosen->duration;
  }
  // The layer is already updated, so after a transition of no duration OnStateExit sees the
  // destination as the current state. If the exit call resets the animator, the enter call is not
  // made.
  if (!Notify(index, source, false)) return false;
  return Notify(index, destination, true);
}

bool Animator::Notify(int layer, int state, bool enter) {
  const auto& starts = stateBehaviourStart_[static_cast<std::size_t>(layer)];
  std::size_t begin = starts[static_cast<std::size_t>(state)];
  std::size_t end = starts[static_cast<std::size_t>(state) + 1];
  if (begin == end) return true;
  // The copied pointers keep the behaviours alive and the loop valid if one of them sets another
  // controller and the list is rebuilt.
  std::vector<std::shared_ptr<StateMachineBehaviour>> list(behaviours_.begin() + static_cast<std::ptrdiff_t>(begin),
                                                           behaviours_.begin() + static_cast<std::ptrdiff_t>(end));
  const std::uint64_t generation = generation_;
  for (const auto& behaviour : list) {
    if (enter)
      behaviour->OnStateEnter(*this, layer);
    else
      behaviour->OnStateExit(*this, layer);
    if (generation_ != generation) return false;
  }
  return true;
}

// ---------------------------------------------------------------- lifecycle

void Animator::OnEnable() {
  WorldLocal<AnimatorSystem>::Of(World::Current(), FramePhase::AfterUpdate, &AnimatorSystem::Tick).Add(this);
}

void Animator::OnDisable() {
  // The system may not exist for the current world, and then there is nothing to leave.
  if (AnimatorSystem* system = WorldLocal<AnimatorSystem>::FindCurrent()) system->Remove(this);
  // Also raises generation_, so an event or behaviour that disables its own animator ends the
  // running pass.
  ResetState(false);
}

void Animator::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("controller", controller_);
  archive.Field(
      "updateMode", updateMode_,
      [](const Json& in, AnimatorUpdateMode& mode, Archive& at) {
        // The bound is the number of names in kUpdateModes; a new mode needs a name there and a
        // higher bound here. Text that matches no name fails through the archive and leaves the
        // mode unassigned.
        for (int i = 0; i < 2; ++i)
          if (in.is_string() && in.get<std::string>() == kUpdateModes[i]) {
            mode = static_cast<AnimatorUpdateMode>(i);
            return;
          }
        at.Fail("expected \"Normal\" or \"UnscaledTime\"");
      },
      [](const AnimatorUpdateMode& mode, Archive&) { return Json(kUpdateModes[static_cast<int>(mode)]); });
}

}  // namespace engine
