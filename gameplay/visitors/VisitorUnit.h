#pragma once
// A visitor: a pooled unit that joins a hotel.
#include <memory>
#include <string>

#include "fundamentals/attributes/IAssetInstance.h"
#include "units/units/Unit.h"

namespace gameplay {

class Hotel;
class HotelAttribute;

class VisitorUnit : public units::Unit, public virtual fundamentals::IAssetInstance {
 public:
  // Sets its VariablesTag HotelAttribute to the hotel (adding one when it has none),
  // then joins the hotel.
  void Initialize(Hotel& hotel);
  // Raises OnReleased, so that its pool takes it back.
  virtual void Release();

  const std::string& AssetGUID() const override { return _guid; }
  void SetAssetGUID(std::string guid) override { _guid = std::move(guid); }
  engine::GameObject* AssetObject() const override { return &GetGameObject(); }

 private:
  std::string _guid;
  std::shared_ptr<HotelAttribute> _hotelAttribute;
};

}  // namespace gameplay
