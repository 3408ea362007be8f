/*
 * Pays prices, chiefly an item price taken from an inventory container. Checking and paying both
 * find the container through the same helper, so they refuse the same invalid records. Payment
 * reserves the items first and then completes the reservation, all before the finished result is
 * returned. The price attribute shares its record with its copies and notifies only when the
 * pointer changes.
 */
#include "economy/purchases/Purchases.h"

namespace economy {

AsyncResult CompletedResult(bool value) {
  AsyncResult result;
  result.SetResult(value);
  return result;
}

void PriceAttribute::SetInstance(const fundamentals::IAttribute* other) {
  auto* source = dynamic_cast<const PriceAttribute*>(other);
  // Records are compared by pointer: a different record with equal contents still replaces this
  // one and raises both events.
  if (!source || source->_price == _price) return;
  _price = source->_price;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_price);
}

std::shared_ptr<fundamentals::IAttribute> PriceAttribute::CopyInstance() const {
  auto copy = std::make_shared<PriceAttribute>();
  copy->SetInstance(this);
  return copy;
}

void PriceAttribute::Serialize(engine::Archive& archive) {
  fundamentals::IAttribute::Serialize(archive);
  archive.Field("_price", _price);
}

engine::Ref<IItemsContainer> ItemPriceHandler::Payer(const ItemPrice* price) {
  // A negative price would pay the buyer.
  if (!price || price->Amount() < 0 || !_inventory) return {};
  return _inventory->GetItemContainer(price->ItemContainerId());
}

std::shared_ptr<IPriceStatus> ItemPriceHandler::GetPriceStatus(const IPrice*) {
  return std::make_shared<ItemPriceStatus>();
}

bool ItemPriceHandler::CanPurchase(const IPrice* price) {
  auto* itemPrice = dynamic_cast<const ItemPrice*>(price);
  engine::Ref<IItemsContainer> container = Payer(itemPrice);
  // The container is tested first because a null `itemPrice` always comes with an empty one, which
  // makes the dereference valid.
  return container && container->ContainsItem(itemPrice->ItemDataId(), itemPrice->Amount());
}

AsyncResult ItemPriceHandler::TryPurchase(const IPrice* price) {
  auto* itemPrice = dynamic_cast<const ItemPrice*>(price);
  engine::Ref<IItemsContainer> container = Payer(itemPrice);
  if (!container) return CompletedResult(false);
  const std::string request = container->RequestProviding(itemPrice->ItemDataId(), itemPrice->Amount());
  // An empty request means nothing was reserved, so there is nothing to complete.
  if (request.empty()) return CompletedResult(false);
  container->CompleteProviding(request);
  return CompletedResult(true);
}

std::shared_ptr<PurchasesService> PurchasesService::Create(std::vector<std::shared_ptr<IPriceHandler>> handlers) {
  return std::make_shared<PurchasesService>(handlers);
}

void PurchasesManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_priceHandlers", _priceHandlers);
}

}  // namespace economy
