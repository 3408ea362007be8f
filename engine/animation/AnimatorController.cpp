/*
 * Carries animation clips and animator controllers to and from serialized form, and turns a
 * controller's names into indices and hashes. One Serialize per type serves both reading and
 * writing. After a controller is read, Validate checks the filled-in parameters and layers and
 * stores the resolved values beside the names. Those values are copies, so renaming or reordering
 * states or parameters calls for another Validate.
 */
#include "engine/animation/AnimatorController.h"

#include <set>
#include <stdexcept>

#include "engine/animation/Animator.h"
#include "engine/serialization/Archive.h"

namespace engine {
namespace {

// Entry i names enumerator i: NamedEnumField and the messages in Validate convert by position, so
// both arrays must keep the order of their enums.
const char* const kParameterTypes[] = {"Float", "Int", "Bool", "Trigger"};
const char* const kConditionModes[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};

// An enum field written as one of its names.
template <class E, std::size_t N>
void NamedEnumField(Archive& archive, std::string_view name, E& value, const char* const (&names)[N]) {
  archive.Field(
      name, value,
      [&names](const Json& in, E& out, Archive& at) {
        // The position of the matching name becomes the value: "Bool" is found at index 2 and
        // gives AnimatorParameterType::Bool. The match is exact, case included, and a non-string
        // goes straight to the error.
        if (in.is_string())
          for (std::size_t i = 0; i < N; ++i)
            if (in.get<std::string>() == names[i]) {
              out = static_cast<E>(i);
              return;
            }
        std::string expected;
        for (std::size_t i = 0; i < N; ++i) expected += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
        at.Fail("expected one of " + expected);
      },
      [&names](const E& in, Archive&) { return Json(names[static_cast<std::size_t>(in)]); });
}

bool Fits(AnimatorConditionMode mode, AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool:
    case AnimatorParameterType::Trigger:
      return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
    case AnimatorParameterType::Float:
      return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    case AnimatorParameterType::Int:
      // Ruling out two modes leaves Greater, Less, Equals and NotEqual; a mode added to the enum
      // would be accepted for Int without a change here.
      return mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
  }
  return false;
}

}  // namespace

void AnimationEvent::Serialize(Archive& archive) {
  archive.Field("stringParameter", stringParameter);
  archive.Field("floatParameter", floatParameter);
  archive.Field("intParameter", intParameter);
}

void AnimationClipEvent::Serialize(Archive& archive) {
  archive.Field("time", time);
  archive.Field("method", method);
  archive.Field("record", record);
}

void AnimationClip::Serialize(Archive& archive) {
  ScriptableObject::Serialize(archive);
  archive.Field("length", length_);
  archive.Field("loop", loop_);
  archive.Field("events", events_);
  // Applies to reading only; a length of zero passes.
  if (archive.IsReading() && length_ < 0) archive.Fail("a clip's length cannot be negative");
}

// ---------------------------------------------------------------- controller

void AnimatorParameter::Serialize(Archive& archive) {
  archive.Field("name", name);
  // The type must come before the default, whose reader chooses the member to fill by p.type; in
  // the other order it would check against whatever type the object held before.
  NamedEnumField(archive, "type", type, kParameterTypes);
  archive.Field(
      "default", *this,
      [](const Json& in, AnimatorParameter& p, Archive& at) {
        // Null leaves the members as they were, so the null written for a Trigger can be read
        // back.
        if (in.is_null()) {
          return;
        } else if (in.is_boolean() && p.type == AnimatorParameterType::Bool) {
          p.defaultBool = in.get<bool>();
        } else if (in.is_number_integer() && p.type == AnimatorParameterType::Int) {
          p.defaultInt = in.get<int>();
        } else if (in.is_number() && p.type == AnimatorParameterType::Float) {
          // Whole numbers get here too: 3 for a Float parameter fails the Int test above and is
          // stored as 3.0, while 1.5 for an Int parameter ends in the error below.
          p.defaultFloat = in.get<float>();
        } else {
          at.Fail("the default does not fit the parameter's type");
        }
      },
      [](const AnimatorParameter& p, Archive&) -> Json {
        switch (p.type) {
          case AnimatorParameterType::Float: return p.defaultFloat;
          case AnimatorParameterType::Int: return p.defaultInt;
          case AnimatorParameterType::Bool: return p.defaultBool;
          case AnimatorParameterType::Trigger: break;
        }
        return nullptr;
      });
}

void AnimatorCondition::Serialize(Archive& archive) {
  NamedEnumField(archive, "mode", mode, kConditionModes);
  archive.Field("parameter", parameter);
  archive.Field("threshold", threshold);
}

void AnimatorTransition::Serialize(Archive& archive) {
  archive.Field("destination", destination);
  archive.Field("conditions", conditions);
  archive.Field("hasExitTime", hasExitTime);
  archive.Field("exitTime", exitTime);
  archive.Field("duration", duration);
  archive.Field("canTransitionToSelf", canTransitionToSelf);
}

float AnimatorState::Duration() const {
  // The clip's length wins even when the length field is set, and speed is not applied to either.
  if (const AnimationClip* c = clip.Get()) return c->Length();
  return length;
}

void AnimatorState::Serialize(Archive& archive) {
  archive.Field("name", name);
  archive.Field("clip", clip);
  archive.Field("length", length);
  archive.Field("speed", speed);
  archive.Field("behaviours", behaviours);
  archive.Field("transitions", transitions);
}

int AnimatorLayer::FindState(const std::string& stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  // Index 0 is a real state, so a miss needs a negative value; Validate tests for it.
  return -1;
}

void AnimatorLayer::Serialize(Archive& archive) {
  archive.Field("name", name);
  archive.Field("defaultState", defaultState);
  archive.Field("states", states);
  archive.Field("anyStateTransitions", anyStateTransitions);
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
  for (const AnimatorParameter& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

void AnimatorController::Validate() {
  // Parameters go first because conditions copy their hash and type later on. The first mismatch
  // throws, and whatever was resolved before it stays stored.
  std::set<std::string> names;
  for (AnimatorParameter& p : parameters) {
    if (!names.insert(p.name).second) throw std::invalid_argument("parameter \"" + p.name + "\" is declared twice");
    p.hash = Animator::StringToHash(p.name);
  }
  // Searches only the transition's own layer, so a transition cannot lead into another one. An
  // empty destination is refused unless a state has an empty name.
  auto resolve = [this](AnimatorTransition& t, const AnimatorLayer& layer) {
    t.destinationIndex = layer.FindState(t.destination);
    if (t.destinationIndex < 0)
      throw std::invalid_argument("layer \"" + layer.name + "\" has no state \"" + t.destination + "\"");
    for (AnimatorCondition& c : t.conditions) {
      const AnimatorParameter* p = FindParameter(c.parameter);
      if (!p) throw std::invalid_argument("no parameter \"" + c.parameter + "\"");
      if (!Fits(c.mode, p->type))
        throw std::invalid_argument(std::string("the condition \"") + kConditionModes[static_cast<int>(c.mode)] +
                                    "\" does not fit the " + kParameterTypes[static_cast<int>(p->type)] +
                                    " parameter \"" + p->name + "\"");
      c.type = p->type;
      c.hash = p->hash;
    }
  };
  for (AnimatorLayer& layer : layers) {
    std::set<std::string> states;
    for (const AnimatorState& s : layer.states)
      if (!states.insert(s.name).second)
        throw std::invalid_argument("layer \"" + layer.name + "\" has two states \"" + s.name + "\"");
    // An unnamed default means index 0. With states Idle and Run and defaultState "Run", the
    // lookup below gives 1 instead.
    layer.defaultIndex = 0;
    if (!layer.defaultState.empty()) {
      layer.defaultIndex = layer.FindState(layer.defaultState);
      if (layer.defaultIndex < 0)
        throw std::invalid_argument("layer \"" + layer.name + "\" has no state \"" + layer.defaultState + "\"");
    }
    for (AnimatorState& s : layer.states)
      for (AnimatorTransition& t : s.transitions) resolve(t, layer);
    for (AnimatorTransition& t : layer.anyStateTransitions) resolve(t, layer);
  }
}

void AnimatorController::Serialize(Archive& archive) {
  ScriptableObject::Serialize(archive);
  archive.Field("parameters", parameters);
  archive.Field("layers", layers);
  // Runs last because it needs both vectors filled. An invalid_argument becomes an archive failure
  // with the same text; other exception types pass through.
  if (archive.IsReading()) {
    try {
      Validate();
    } catch (const std::invalid_argument& e) {
      archive.Fail(e.what());
    }
  }
}

}  // namespace engine
