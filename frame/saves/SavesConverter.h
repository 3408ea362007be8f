#pragma once
// A rewrite of stored texts of one alias from an older form into the current one.
#include <string>
#include <typeindex>

#include "engine/core/Trackable.h"

namespace frame {

class SavesConverter : public virtual engine::Trackable {
 public:
  // The input unchanged when it is not in the form this converter rewrites.
  virtual std::string Convert(const std::string& text) = 0;
  // The alias whose values it converts (typeid of the alias class); the store never
  // hands it the values of another alias.
  virtual std::type_index AliasType() const = 0;
};

}  // namespace frame
