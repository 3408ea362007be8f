#pragma once
// Prices and their payment: price records, the handlers that pay them by record class,
// the service that dispatches to them and the manager the game calls.
//
// Promises:
// - Dispatch: the handler of the record's exact class, else the first handler (in
//   registration order) whose class is a proper base of the record's; remembered for
//   the record's class. None: CanPurchase false, GetPriceStatus null, TryPurchase a
//   completed false; nothing is logged. A null record has no handler.
// - Every TryPurchase result is completed before the call returns (Result() at once).
// - An ItemPrice is paid from the unreserved stock of its container only; a negative
//   amount is refused (nothing moves). An amount of 0 is payable where the container
//   has a stack of the item (it may hold 0). CanPurchase and TryPurchase always agree.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "economy/inventory/InventoryManager.h"
#include "economy/purchases/HandlerTable.h"
#include "engine/async/Operation.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "fundamentals/attributes/IAttribute.h"

namespace economy {

// An asynchronous truth value; this system's handlers complete it before returning.
using AsyncResult = engine::AsyncOperation<bool>;
AsyncResult CompletedResult(bool value);

class IPrice : public virtual engine::Trackable {};
class IPriceStatus : public virtual engine::Trackable {};

class IPriceHandler : public engine::di::IInitializable {
 public:
  virtual const std::type_info& PriceType() const = 0;
  // Whether the record's class derives properly from PriceType.
  virtual bool HandlesDerived(const IPrice& price) const = 0;
  virtual std::shared_ptr<IPriceStatus> GetPriceStatus(const IPrice* price) = 0;
  virtual bool CanPurchase(const IPrice* price) = 0;
  virtual AsyncResult TryPurchase(const IPrice* price) = 0;
};

class IPurchasesService : public virtual engine::Trackable {
 public:
  virtual bool CanPurchase(const IPrice* price) = 0;
  virtual std::shared_ptr<IPriceStatus> GetPriceStatus(const IPrice* price) = 0;
  virtual AsyncResult TryPurchase(const IPrice* price) = 0;
};

template <class T>
class PriceHandler : public IPriceHandler {
 public:
  const std::type_info& PriceType() const override { return typeid(T); }
  bool HandlesDerived(const IPrice& price) const override { return IsProperlyDerived<T>(price); }
};

// An amount of one item in one container: what an ItemPrice pays, an ItemReward grants.
template <class Record>
class ItemAmountRecord : public Record {
 public:
  ItemAmountRecord() = default;
  ItemAmountRecord(std::string itemContainerId, std::string itemDataId, int amount)
      : _itemContainerId(std::move(itemContainerId)), _itemDataId(std::move(itemDataId)), _amount(amount) {}

  const std::string& ItemContainerId() const { return _itemContainerId; }
  const std::string& ItemDataId() const { return _itemDataId; }
  int Amount() const { return _amount; }

  void Serialize(engine::Archive& archive) override {
    Record::Serialize(archive);
    archive.Field("_itemContainerId", _itemContainerId);
    archive.Field("_itemDataId", _itemDataId);
    archive.Field("_amount", _amount);
  }

 protected:
  std::string _itemContainerId;
  std::string _itemDataId;
  int _amount = 0;
};

class ItemPrice : public ItemAmountRecord<IPrice> {
 public:
  using ItemAmountRecord::ItemAmountRecord;
};

class ItemPriceStatus : public IPriceStatus {};

// Equal only to itself; a price is replaced, never added up, and copies share the record.
class PriceAttribute : public fundamentals::IAttribute {
 public:
  PriceAttribute() = default;
  explicit PriceAttribute(std::shared_ptr<IPrice> price) : _price(std::move(price)) {}

  engine::Event<const std::shared_ptr<IPrice>&> OnValueChanged;

  std::string Name() const { return "Price"; }
  const std::shared_ptr<IPrice>& Price() const { return _price; }

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute* other) override { SetInstance(other); }
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  std::shared_ptr<IPrice> _price;
};

class ItemPriceHandler : public PriceHandler<ItemPrice> {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventory) { _inventory = std::move(inventory); }
  void Initialize() override {}

  std::shared_ptr<IPriceStatus> GetPriceStatus(const IPrice* price) override;
  bool CanPurchase(const IPrice* price) override;
  AsyncResult TryPurchase(const IPrice* price) override;

 private:
  // The container that pays a valid ItemPrice; empty otherwise.
  engine::Ref<IItemsContainer> Payer(const ItemPrice* price);

  std::shared_ptr<InventoryManager> _inventory;
};

class PurchasesService : public HandlerService<IPurchasesService, IPriceHandler, IPrice> {
 public:
  // Adds each handler, then runs its Initialize; a second handler of one class throws.
  explicit PurchasesService(const std::vector<std::shared_ptr<IPriceHandler>>& handlers)
      : HandlerService(handlers, &IPriceHandler::PriceType) {}
  static std::shared_ptr<PurchasesService> Create(std::vector<std::shared_ptr<IPriceHandler>> handlers);

  bool CanPurchase(const IPrice* price) override { return _handlers.Dispatch(price, &IPriceHandler::CanPurchase); }
  std::shared_ptr<IPriceStatus> GetPriceStatus(const IPrice* price) override {
    return _handlers.Dispatch(price, &IPriceHandler::GetPriceStatus);
  }
  AsyncResult TryPurchase(const IPrice* price) override {
    return _handlers.Dispatch(price, &IPriceHandler::TryPurchase);
  }
};

class PurchasesManager : public ServiceManager<IPurchasesService> {
 public:
  void Construct(std::shared_ptr<IPurchasesService> purchasesService) { _service = std::move(purchasesService); }

  bool CanPurchase(const IPrice* price) { return Ask(&IPurchasesService::CanPurchase, price); }
  std::shared_ptr<IPriceStatus> GetPriceStatus(const IPrice* price) {
    return Ask(&IPurchasesService::GetPriceStatus, price);
  }
  AsyncResult TryPurchase(const IPrice* price) { return Ask(&IPurchasesService::TryPurchase, price); }
};

// PurchasesService, one instance, as IPurchasesService and as itself.
class PurchasesServiceInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override {
    InstallService<PurchasesService, IPurchasesService>(builder);
  }
};

// Each handler of the list, in order, as an IPriceHandler (one per scope) that is
// injected when first resolved; then the PurchasesManager entry point.
class PurchasesManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override {
    InstallHandlers<IPriceHandler, PurchasesManager>(builder, _priceHandlers);
  }
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<IPriceHandler>> _priceHandlers;
};

}  // namespace economy
