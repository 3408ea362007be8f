/*
 * Ties a visitor to a hotel and hands it back through an event.
 */
#include "gameplay/visitors/VisitorUnit.h"

#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

void VisitorUnit::Initialize(Hotel& hotel) {
  using fundamentals::VariablesTag;
  if (!_hotelAttribute) _hotelAttribute = GetAttribute<VariablesTag, HotelAttribute>();
  if (!_hotelAttribute) {
    _hotelAttribute = std::make_shared<HotelAttribute>();
    AddAttribute<VariablesTag, HotelAttribute>(nullptr, _hotelAttribute);
  }
  // Stored before JoinHotel is called, because VisitorController ignores a queue number that
  // arrives while the visitor has no hotel.
  _hotelAttribute->SetValue(engine::Ref<Hotel>(&hotel));
  hotel.JoinHotel(*this);
}

void VisitorUnit::Release() { OnReleased.Raise(*this); }

}  // namespace gameplay
