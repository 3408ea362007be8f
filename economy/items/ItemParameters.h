#pragma once
// An item id with an amount: requests, start lists, required amounts, old saves.
#include <string>

#include "engine/core/Trackable.h"

namespace economy {

class ItemParameters : public engine::Trackable {
 public:
  ItemParameters() = default;
  ItemParameters(std::string id, int amount) : _id(std::move(id)), _amount(amount) {}

  const std::string& Id() const { return _id; }
  int Amount() const { return _amount; }

  void Serialize(engine::Archive& archive) override;

 private:
  std::string _id;
  int _amount = 0;
};

}  // namespace economy
