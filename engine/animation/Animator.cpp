#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Animator::StringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

void Animator::SetFloat(int id, float value) {
  FloatParameter& p = floats_[id];
  p.value = value;
  p.velocity = 0;
  p.request = {value, 0};
}

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
  FloatParameter& p = floats_[id];
  p.request = {value, dampTime};
  if (dampTime <= 0) {
    p.value = value;
    p.velocity = 0;
    return;
  }
  if (deltaTime <= 0) return;
  // Critically damped spring (the usual smooth-damp step), with settling time dampTime.
  float omega = 2.0f / dampTime;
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

}  // namespace engine
