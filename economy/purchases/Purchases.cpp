#include "economy/purchases/Purchases.h"

namespace economy {

AsyncResult CompletedResult(bool value) {
  AsyncResult result;
  result.SetResult(value);
  return result;
}

void ItemPrice::Serialize(engine::Archive& archive) {
  IPrice::Serialize(archive);
  archive.Field("_itemContainerId", _itemContainerId);
  archive.Field("_itemDataId", _itemDataId);
  archive.Field("_amount", _amount);
}

void PriceAttribute::SetInstance(const fundamentals::IAttribute* other) {
  auto* source = dynamic_cast<const PriceAttribute*>(other);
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
  return container && container->ContainsItem(itemPrice->ItemDataId(), itemPrice->Amount());
}

AsyncResult ItemPriceHandler::TryPurchase(const IPrice* price) {
  auto* itemPrice = dynamic_cast<const ItemPrice*>(price);
  engine::Ref<IItemsContainer> container = Payer(itemPrice);
  if (!container) return CompletedResult(false);
  const std::string request = container->RequestProviding(itemPrice->ItemDataId(), itemPrice->Amount());
  if (request.empty()) return CompletedResult(false);
  container->CompleteProviding(request);
  return CompletedResult(true);
}

PurchasesService::PurchasesService(const std::vector<std::shared_ptr<IPriceHandler>>& handlers) {
  for (const auto& handler : handlers) {
    if (!handler) continue;
    _priceHandlers.Add(handler->PriceType(), handler);
    handler->Initialize();
  }
}

std::shared_ptr<PurchasesService> PurchasesService::Create(std::vector<std::shared_ptr<IPriceHandler>> handlers) {
  return std::make_shared<PurchasesService>(handlers);
}

bool PurchasesService::CanPurchase(const IPrice* price) {
  auto handler = _priceHandlers.Find(price);
  return handler && handler->CanPurchase(price);
}

std::shared_ptr<IPriceStatus> PurchasesService::GetPriceStatus(const IPrice* price) {
  auto handler = _priceHandlers.Find(price);
  return handler ? handler->GetPriceStatus(price) : nullptr;
}

AsyncResult PurchasesService::TryPurchase(const IPrice* price) {
  auto handler = _priceHandlers.Find(price);
  return handler ? handler->TryPurchase(price) : CompletedResult(false);
}

void PurchasesServiceInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.Register<PurchasesService>(engine::di::Lifetime::Singleton)
      .AsImplementedInterfaces<IPurchasesService>()
      .AsSelf();
}

void PurchasesManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  for (const auto& handler : _priceHandlers) {
    if (!handler) continue;
    builder.RegisterFactory<IPriceHandler>(
        [handler](engine::di::IObjectResolver& resolver) {
          resolver.Inject(static_cast<engine::Trackable&>(*handler));
          return handler;
        },
        engine::di::Lifetime::Scoped);
  }
  builder.RegisterEntryPoint<PurchasesManager>(engine::di::Lifetime::Singleton);
}

void PurchasesManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_priceHandlers", _priceHandlers);
}

}  // namespace economy
