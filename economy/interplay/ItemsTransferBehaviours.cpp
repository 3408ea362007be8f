/*
 * Moves items from a provider to a receiver by reserving an amount on both sides, flying a model
 * between them and completing both reservations on arrival. The two Interplay methods pass the met
 * object and the configured side to Run, which takes the first listed item that both sides accept,
 * plans the flight and awaits Fly. Fly loads the carrier and the model and leaves the rest to the
 * carrier's callbacks. The counts in `_transactionsAmount` make stacks grow with repeated
 * transfers, while `_executing` and the last transfer time hold back further runs.
 */
#include "economy/interplay/ItemsTransferBehaviours.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "economy/containers/ContainerAttributes.h"
#include "economy/items/ItemData.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

using engine::Ref;
using engine::Task;
using engine::Transform;
using fundamentals::CharacteristicsTag;
using fundamentals::DynamicsTag;
using fundamentals::ParametersTag;
using fundamentals::StaticsTag;

namespace {

using ModelContract = fundamentals::AddressableInstantiateContract<ItemInstance>;

float Now() { return engine::Time::TimeSinceStart(); }

// A transform whose destruction was requested still resolves, but must not serve as an end of a
// flight.
bool Usable(const Ref<Transform>& transform) {
  const Transform* live = transform.Get();
  return live && !live->IsDestroyRequested();
}

// The two sides of one transfer and their reservations.
struct Requests {
  Ref<IItemProvider> provider;
  Ref<IItemReceiver> receiver;
  std::string providingRequest;
  std::string receivingRequest;
};

// Everything one flight needs; copied into the routine, which may outlive the
// behaviour that started it.
struct Flight {
  Requests requests;
  std::shared_ptr<frame::AssetsManager> assetsManager;
  std::shared_ptr<CarrierContract> carrierContract;
  std::shared_ptr<ModelContract> modelContract;
  Ref<Transform> from;
  Ref<Transform> to;
  std::function<void()> launched;
};

// Each side is handled on its own, so one that is gone does not keep the other's reservation
// alive. An id is passed on even when empty, as happens when only one of the two requests was
// granted.
void CancelBoth(const Requests& requests) {
  if (IItemProvider* provider = requests.provider.Get()) provider->CancelProviding(requests.providingRequest);
  if (IItemReceiver* receiver = requests.receiver.Get()) receiver->CancelReceiving(requests.receivingRequest);
}

using fundamentals::ReleaseInstance;

// Obtains the carrier and the model and starts the flight. Whatever stops it gives
// back both reservations and every instance obtained.
Task<void> Fly(Flight flight) {
  Ref<TradeItemContainer> carrier;
  Ref<ItemInstance> model;
  try {
    if (flight.assetsManager && flight.carrierContract) {
      // Queued again at each use: a behaviour on the player outlives the level that
      // released the contract.
      flight.assetsManager->EnqueueContract(frame::ContractRef(flight.carrierContract));
      Task<Ref<TradeItemContainer>> carrierTask =
          flight.assetsManager->GetAsset<TradeItemContainer>(frame::ContractRef(flight.carrierContract));
      carrier = co_await carrierTask;
      // The model is requested only once there is a carrier, so a failed carrier load leaves no
      // model to give back.
      if (carrier) {
        flight.assetsManager->EnqueueContract(frame::ContractRef(flight.modelContract));
        Task<Ref<ItemInstance>> modelTask =
            flight.assetsManager->GetAsset<ItemInstance>(frame::ContractRef(flight.modelContract));
        model = co_await modelTask;
      }
    }
  } catch (const std::exception&) {
    // The asset pipeline has logged the failure; what was obtained goes back below.
  }

  const Requests& requests = flight.requests;
  // Checked after both awaits, because either side or either anchor may have disappeared while the
  // assets were loading.
  const bool ready = carrier && model && requests.provider && requests.receiver && Usable(flight.from) && Usable(flight.to);
  if (!ready) {
    CancelBoth(requests);
    ReleaseInstance(model);
    ReleaseInstance(carrier);
    co_return;
  }

  carrier->GetTransform().SetPosition(flight.from->Position());
  carrier->Initialize(*model);
  // Runs only when everything was obtained, so a flight that fails to load causes no launch
  // reaction.
  if (flight.launched) flight.launched();
  // The captures are copies, `requests` included although it is a reference here, because the
  // callbacks run after this coroutine has ended.
  auto arrived = [requests, carrier, model] {
    IItemProvider* provider = requests.provider.Get();
    IItemReceiver* receiver = requests.receiver.Get();
    if (provider && receiver) {
      ItemPtr stack = provider->CompleteProviding(requests.providingRequest);
      receiver->CompleteReceiving(requests.receivingRequest, std::move(stack));
    } else {
      // A side that went during the flight: nothing is taken that cannot be given.
      CancelBoth(requests);
    }
    // Arrive has already cleared the flying state, so disabling the carrier from here does not run
    // `aborted` as well.
    ReleaseInstance(carrier);
    ReleaseInstance(model);
  };
  // The carrier is not captured: this runs inside its OnDisable, which releases it right
  // afterwards.
  auto aborted = [requests, model] {
    CancelBoth(requests);
    ReleaseInstance(model);
  };
  // The routine ends at launch, not at arrival. Run resumes here, so a new transfer can start
  // while earlier items are still in the air.
  carrier->Trade(flight.from, flight.to, std::move(arrived), std::move(aborted));
}

}  // namespace

// ---------------------------------------------------------------- shared

ItemsTransferBehaviour::ItemsTransferBehaviour()
    : _container(std::make_shared<fundamentals::AddressableInstantiateContract<TradeItemContainer>>()) {}

void ItemsTransferBehaviour::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                       std::shared_ptr<ItemsManager> itemsManager) {
  _assetsManager = std::move(assetsManager);
  _itemsManager = std::move(itemsManager);
  if (_assetsManager && _container) _assetsManager->EnqueueContract(frame::ContractRef(_container));
  // Constructing again starts the counts anew, with a zero for each listed item.
  _transactionsAmount.clear();
  for (const auto& item : _itemsToTransmit)
    if (item) _transactionsAmount[item->Value()] = 0;
}

// With the partner forgotten and the counts at zero, the next transfer starts again with a single
// item.
void ItemsTransferBehaviour::Break(IInterplayObject&) {
  LastPartnerId().clear();
  for (auto& [id, count] : _transactionsAmount) count = 0;
}

// Counts 0 and 1 give one item; from 2 on the curve decides, scaled by the receiver's capacity or,
// without one, by the amount of its required item. With a curve value of 2, a capacity of 300
// gives 3 * 2 = 6, while a capacity of 50 gives 1 * 2 = 2, as the scale does not drop below 1.
// Without either size the rounded curve value is used alone.
int ItemsTransferBehaviour::GetAmountToTransfer(IItemProvider&, IItemReceiver& receiver, const ItemAttribute& item) {
  auto found = _transactionsAmount.find(item.Value());
  const int count = found == _transactionsAmount.end() ? 0 : found->second;
  if (count < 2) return 1;
  const float curve = _stackSizeCurve.Evaluate(static_cast<float>(count));

  bool sized = false;
  float size = 0;
  if (auto capacity = receiver.GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>()) {
    sized = true;
    size = static_cast<float>(capacity->Value());
  } else if (auto required = receiver.GetAttribute<ParametersTag, RequiredItemAttribute>(); required && required->Value()) {
    sized = true;
    size = static_cast<float>(required->Value()->Amount());
  }
  if (!sized) return engine::math::RoundToInt(curve);
  return engine::math::RoundToInt(std::max(size / 100.0f, 1.0f) * curve);
}

// An elapsed time equal to the delay is enough: with a delay of 0.5 and a last transfer at 10.0,
// 10.4 is too early and 10.5 is due.
bool ItemsTransferBehaviour::IsDue() const {
  return !_executing && !(Now() - _lastTransmitionTime < _transmitDelay);
}

bool ItemsTransferBehaviour::FlightPlan::Ready() const { return model && Usable(from) && Usable(to); }

// Reserves nothing. An unknown item, a definition that is not an ItemData or a missing attribute
// leaves its field empty, and Ready then reports false.
ItemsTransferBehaviour::FlightPlan ItemsTransferBehaviour::Plan(IItemProvider& provider, IItemReceiver& receiver,
                                                                const std::string& itemId) const {
  FlightPlan plan;
  if (_itemsManager)
    if (auto* data = dynamic_cast<ItemData*>(_itemsManager->GetItemData(itemId).Get()))
      if (auto attribute = data->GetAttribute<StaticsTag, ItemInstanceContractAttribute>())
        plan.model = attribute->Contract();
  if (auto anchor = provider.GetAttribute<DynamicsTag, ItemProviderTransformAttribute>()) plan.from = anchor->Value();
  if (auto anchor = receiver.GetAttribute<DynamicsTag, ItemReceiverTransformAttribute>()) plan.to = anchor->Value();
  return plan;
}

// Only a refusal by the partner served last ends the growth of the stack; one from another partner
// leaves the count alone.
void ItemsTransferBehaviour::Refused(const std::string& partner, const std::string& itemId) {
  if (partner == LastPartnerId()) _transactionsAmount[itemId] = 0;
}

// Form::Providing reserves on both sides at once and cancels if either refuses; other forms ask
// for the possibility first and reserve only when the flight is ready. The partner whose id is
// remembered is the provider for Form::Receiving and the receiver otherwise.
Task<void> ItemsTransferBehaviour::Run(Ref<IItemProvider> providerRef, Ref<IItemReceiver> receiverRef, Form form) {
  // Repeated here because Execute can be called without going through Interplay.
  if (!IsDue()) co_return;
  if (!providerRef || !receiverRef) co_return;
  const bool checkFirst = form != Form::Providing;
  const bool partnerIsReceiver = form != Form::Receiving;
  // The behaviour may be destroyed while the flight is awaited; this reference tells whether
  // members may still be touched.
  Ref<ItemsTransferBehaviour> self(this);
  // Set before the first suspension, so that calls in later frames are turned away while assets
  // load.
  _executing = true;
  try {
    // The list may change while a flight is awaited.
    const std::vector<std::shared_ptr<ItemAttribute>> items = _itemsToTransmit;
    for (const auto& item : items) {
      IItemProvider* provider = providerRef.Get();
      IItemReceiver* receiver = receiverRef.Get();
      if (!item || !provider || !receiver) continue;
      const std::string id = item->Value();
      const std::string partner = IdOf(partnerIsReceiver ? static_cast<fundamentals::IAttributable&>(*receiver)
                                                         : static_cast<fundamentals::IAttributable&>(*provider));
      const int amount = GetAmountToTransfer(*provider, *receiver, *item);

      Flight flight{{providerRef, receiverRef, {}, {}}, _assetsManager, _container, nullptr, {}, {}, {}};
      Requests& requests = flight.requests;
      if (!checkFirst) {
        requests.providingRequest = provider->RequestProviding(id, amount);
        requests.receivingRequest = receiver->RequestReceiving(id, amount);
        if (requests.providingRequest.empty() || requests.receivingRequest.empty()) {
          Refused(partner, id);
          CancelBoth(requests);
          continue;
        }
      } else {
        const bool canProvide = provider->CheckProvidingPossibility(id, amount);
        const bool canReceive = receiver->CheckReceivingPossibility(id, amount);
        if (!canProvide || !canReceive) {
          Refused(partner, id);
          continue;
        }
      }
      // Kept so that a reservation refused after a passed check can undo the change of partner.
      const std::string previousPartner = LastPartnerId();
      LastPartnerId() = partner;

      FlightPlan plan = Plan(*provider, *receiver, id);
      if (plan.Ready()) {
        if (checkFirst) {
          requests.providingRequest = provider->RequestProviding(id, amount);
          requests.receivingRequest = receiver->RequestReceiving(id, amount);
          if (requests.providingRequest.empty() || requests.receivingRequest.empty()) {
            // As if the check had refused it.
            CancelBoth(requests);
            // Restored before Refused, which compares against it. If A was served last and B
            // refuses now, A's count survives; with B still in place it would be zeroed.
            LastPartnerId() = previousPartner;
            Refused(partner, id);
            continue;
          }
        }
        flight.modelContract = plan.model;
        flight.from = plan.from;
        flight.to = plan.to;
        flight.launched = LaunchReaction();
        Task<void> flying = Fly(std::move(flight));
        co_await flying;
        // The behaviour is gone, so not even `_executing` may be reset.
        if (!self) co_return;
      } else if (!checkFirst) {
        // Only the form that reserves first holds anything at this point; the others have merely
        // asked.
        CancelBoth(requests);
      }
      // Also reached when the plan was not ready or the flight could not launch: the attempt still
      // counts and starts the delay, which runs from the launch and not from the arrival.
      _transactionsAmount[id] += 1;
      _lastTransmitionTime = Now();
      // One item per run, so the order of the list is the order of preference.
      break;
    }
  } catch (...) {
    // Left set, the flag would make IsDue false for good and stop all later transfers.
    if (self) _executing = false;
    throw;
  }
  _executing = false;
}

// Kept apart from Serialize so that each form can place its own side ahead of the shared fields.
void ItemsTransferBehaviour::SerializeShared(engine::Archive& archive) {
  archive.Field("_itemsToTransmit", _itemsToTransmit);
  archive.Field("_transmitDelay", _transmitDelay);
  archive.Field("_stackSizeCurve", _stackSizeCurve);
  archive.Field("_container", _container);
}

// ---------------------------------------------------------------- the two forms

void ItemsProvidingBehaviour::Interplay(IInterplayObject& interplayObject) {
  // A met object that is no receiver gives null here and is ignored.
  auto* receiver = dynamic_cast<IItemReceiver*>(&interplayObject);
  // Checked here too: a continuous provider calls every frame, and a routine costs.
  if (!receiver || !_provider || !IsDue()) return;
  // Not awaited: Interplay returns while assets may still be loading, and `_executing` keeps the
  // next frame's call out.
  Execute(_provider, Ref<IItemReceiver>(receiver)).Forget();
}

Task<void> ItemsProvidingBehaviour::Execute(Ref<IItemProvider> provider, Ref<IItemReceiver> receiver) {
  return Run(std::move(provider), std::move(receiver), Form::Providing);
}

void ItemsProvidingBehaviour::Serialize(engine::Archive& archive) {
  ItemsTransferBehaviour::Serialize(archive);
  archive.Field("_provider", _provider);
  SerializeShared(archive);
}

void ItemsReceivingBehaviour::Interplay(IInterplayObject& interplayObject) {
  // The mirrored case: the met object gives and the configured receiver takes.
  auto* provider = dynamic_cast<IItemProvider*>(&interplayObject);
  if (!provider || !_receiver || !IsDue()) return;
  Execute(Ref<IItemProvider>(provider), _receiver).Forget();
}

Task<void> ItemsReceivingBehaviour::Execute(Ref<IItemProvider> provider, Ref<IItemReceiver> receiver) {
  return Run(std::move(provider), std::move(receiver), Form::Receiving);
}

void ItemsReceivingBehaviour::Serialize(engine::Archive& archive) {
  ItemsTransferBehaviour::Serialize(archive);
  archive.Field("_receiver", _receiver);
  SerializeShared(archive);
}

}  // namespace economy
