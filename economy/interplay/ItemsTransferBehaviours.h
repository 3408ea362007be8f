#pragma once
// The item transfer behaviours: at most one transfer per transmit delay, one
// flying item per transfer, and a stack size that grows while the same partner keeps
// accepting.
//
// Promises (every form):
// - A call does nothing while an earlier one waits for its carrier and model, or before
//   `_transmitDelay` seconds of game time have passed since the last transfer.
// - The item ids are tried in list order; the first one both sides accept is moved and
//   the call ends. A refusal resets that id's count only when the refusing partner is
//   the remembered one.
// - A transfer whose model contract or anchor transform is missing moves nothing and
//   leaves no reservation, yet counts for the ramp and the delay.
// - When the carrier or the model cannot be had (an asset failure, an empty contract,
//   an anchor destroyed during the wait), both requests are cancelled, whatever was
//   obtained goes back to its pool, and the behaviour is free for the next call; the
//   attempt counts like the one above. A flight that ends early cancels both requests.
// - On arrival the providing request is completed and its stack handed to the
//   receiving request; the carrier and the model go back to their pools.
// - The carrier and model contracts are queued for release at the level change at
//   each flight, so a behaviour that outlives a level (the player's) has them
//   released at the next one too. When either
//   side is gone by then, both requests are cancelled instead: nothing is debited that
//   is not credited.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/flight/ItemInstance.h"
#include "economy/flight/TradeItemContainer.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemsManager.h"
#include "engine/async/Task.h"
#include "engine/core/Curve.h"
#include "engine/serialization/OrderedMap.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace economy {

using CarrierContract = fundamentals::IAssetsContract<TradeItemContainer>;

// The fields and steps the forms share.
class ItemsTransferBehaviour : public InterplayBehaviour {
 public:
  ItemsTransferBehaviour();

  // Keeps the managers, queues the carrier contract for release at the level change
  // and sets the count of every listed item id to 0.
  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager, std::shared_ptr<ItemsManager> itemsManager);

  // Forgets the partner and sets every count to 0, whatever the object.
  void Break(IInterplayObject& interplayObject) override;

  // 1 for the first two transfers; then the curve at the count, scaled by
  // max(C / 100, 1) where C is the receiver's CharacteristicsTag capacity value, else the
  // amount of its first ParametersTag RequiredItemAttribute; rounded, halves to even.
  int GetAmountToTransfer(IItemProvider& provider, IItemReceiver& receiver, const ItemAttribute& item);
  // Free, and the transmit delay has passed: the first test of every call.
  bool IsDue() const;

  std::vector<std::shared_ptr<ItemAttribute>> _itemsToTransmit;
  float _transmitDelay = 0.1f;
  engine::Curve _stackSizeCurve;
  std::shared_ptr<CarrierContract> _container;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<ItemsManager> _itemsManager;
  float _lastTransmitionTime = 0;
  bool _executing = false;
  engine::OrderedMap<std::string, int> _transactionsAmount;

 protected:
  // Providing: requests first, the partner is the receiver. Receiving: both sides
  // asked first, the partner is the provider. CheckedProviding: both sides asked
  // first, the partner is the receiver.
  enum class Form { Providing, Receiving, CheckedProviding };

  engine::Task<void> Run(engine::Ref<IItemProvider> provider, engine::Ref<IItemReceiver> receiver, Form form);
  void SerializeShared(engine::Archive& archive);

  virtual std::string& LastPartnerId() = 0;
  // Called when a carrier takes off, just before its flight starts; it may outlive
  // the behaviour, so it holds only what it needs.
  virtual std::function<void()> LaunchReaction() const { return {}; }

 private:
  struct FlightPlan {
    std::shared_ptr<fundamentals::AddressableInstantiateContract<ItemInstance>> model;
    engine::Ref<engine::Transform> from;
    engine::Ref<engine::Transform> to;
    bool Ready() const;
  };

  FlightPlan Plan(IItemProvider& provider, IItemReceiver& receiver, const std::string& itemId) const;
  void Refused(const std::string& partner, const std::string& itemId);
};

// Gives items from its own provider to the receiver it meets.
class ItemsProvidingBehaviour : public ItemsTransferBehaviour {
 public:
  // With an IItemReceiver: Execute(_provider, it); anything else is ignored.
  void Interplay(IInterplayObject& interplayObject) override;
  // Started without being awaited by Interplay.
  engine::Task<void> Execute(engine::Ref<IItemProvider> provider, engine::Ref<IItemReceiver> receiver);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<IItemProvider> _provider;
  std::string _lastReceiverId;

 protected:
  std::string& LastPartnerId() override { return _lastReceiverId; }
};

// Takes items from the provider it meets into its own receiver. Both sides are asked
// whether they can before anything is reserved; the requests are made just before the
// flight, and one refused there cancels the other (treated as a refusal of that id).
class ItemsReceivingBehaviour : public ItemsTransferBehaviour {
 public:
  // With an IItemProvider: Execute(it, _receiver); anything else is ignored.
  void Interplay(IInterplayObject& interplayObject) override;
  engine::Task<void> Execute(engine::Ref<IItemProvider> provider, engine::Ref<IItemReceiver> receiver);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<IItemReceiver> _receiver;
  std::string _lastProviderId;

 protected:
  std::string& LastPartnerId() override { return _lastProviderId; }
};

}  // namespace economy
