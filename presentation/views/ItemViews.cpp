/*
 * Writes item icons, amounts and prices into screen elements, runs a timed pop-up and an item
 * counter, and turns world canvases toward their camera. The cell and the price are written once
 * per Initialize call and do not follow later changes, while the counter subscribes to its
 * container and rereads the amount on events for its item. The pop-up and the counter wait in
 * coroutines, whose cancellation source is renewed on enabling and cancelled on disabling.
 * Construct hands over the managers that the lookups go through.
 */
#include "presentation/views/ItemViews.h"

#include <exception>
#include <utility>

#include "economy/purchases/Purchases.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/Tags.h"

namespace presentation {

using engine::Ref;
using fundamentals::StaticsTag;

namespace {

// The StaticsTag sprite of a definition, or none.
engine::Ref<engine::Sprite> SpriteOf(fundamentals::IData* data) {
  // Null data ends here as well, because a dynamic_cast of a null pointer gives null.
  auto* attributable = dynamic_cast<fundamentals::IAttributable*>(data);
  if (!attributable) return nullptr;
  auto sprite = attributable->GetAttribute<StaticsTag, fundamentals::SpriteAttribute>();
  return sprite ? sprite->Value() : nullptr;
}

std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& value) {
  // Continuing behind the inserted value keeps the loop finite even if the value contains the
  // pattern.
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + value.size()))
    text.replace(at, pattern.size(), value);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- ItemParameterView

void ItemParameterView::Construct(std::shared_ptr<economy::ItemsManager> itemsManager) {
  _itemsManager = std::move(itemsManager);
}

void ItemParameterView::Initialize(const economy::ItemParameters& itemParameters) {
  Initialize(itemParameters.Id(), itemParameters.Amount());
}

void ItemParameterView::Initialize(const std::string& id, int amount) {
  // A missing manager is treated like an unknown id: the cell keeps its previous content.
  Ref<fundamentals::IData> data = _itemsManager ? _itemsManager->GetItemData(id) : nullptr;
  if (!data) return;
  // A definition without a sprite passes null here, so the icon of the previous item does not stay
  // next to the new amount.
  if (auto* icon = _icon.Get()) icon->SetSprite(SpriteOf(data.Get()));
  if (auto* label = _amountLabel.Get()) label->SetText(std::to_string(amount));
  if (auto* animator = _animator.Get()) animator->SetTrigger("Trigger");
}

void ItemParameterView::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_icon", _icon);
  archive.Field("_amountLabel", _amountLabel);
  archive.Field("_animator", _animator);
}

// ---------------------------------------------------------------- PriceView

void PriceView::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
}

void PriceView::Initialize(fundamentals::IData* data) {
  auto* attributable = dynamic_cast<fundamentals::IAttributable*>(data);
  if (!attributable) return;
  auto attribute = attributable->GetAttribute<StaticsTag, economy::PriceAttribute>();
  // Only an ItemPrice carries an item, an amount and a container; a price of another type ends in
  // the return below.
  auto price = attribute ? std::dynamic_pointer_cast<economy::ItemPrice>(attribute->Price()) : nullptr;
  if (!price) return;
  engine::ui::TextLabel* label = _priceLabel.Get();
  // The amount is written before the inventory is consulted, so it is right even when no container
  // can be found to decide the colour.
  if (label) label->SetText(std::to_string(price->Amount()));
  if (!_inventoryManager) return;
  Ref<economy::IItemsContainer> container = _inventoryManager->GetItemContainer(price->ItemContainerId());
  if (!container || !label) return;
  // The colour is a snapshot of the stock at this moment. Nothing here listens to the container,
  // so the caller has to initialize the view again after the stock changes.
  label->SetColor(container->ContainsItem(price->ItemDataId(), price->Amount()) ? _availableColor : _unavailableColor);
}

// For texts that are no amount, such as "MAX": the caller decides the colour and the inventory is
// not asked.
void PriceView::Initialize(const std::string& text, bool available) {
  engine::ui::TextLabel* label = _priceLabel.Get();
  if (!label) return;
  label->SetText(text);
  label->SetColor(available ? _availableColor : _unavailableColor);
}

void PriceView::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_priceLabel", _priceLabel);
  archive.Field("_availableColor", _availableColor);
  archive.Field("_unavailableColor", _unavailableColor);
}

// ---------------------------------------------------------------- ReceivedItemView

void ReceivedItemView::Awake() {
  UiElement::Awake();
  // Show overwrites the label, so the authored text with its placeholder is saved first and each
  // use starts from it again.
  if (auto* label = _amountLabel.Get()) _startText = label->Text();
}

void ReceivedItemView::OnEnable() {
  UiElement::OnEnable();
  // The source cancelled by the last OnDisable would end the next display at once, so each
  // enabling gets a new one.
  _cancellationSource = engine::CancellationTokenSource();
}

void ReceivedItemView::OnDisable() {
  UiElement::OnDisable();
  if (auto* label = _amountLabel.Get()) label->GetGameObject().SetActive(false);
  // Ends a running wait in Show, which then returns through its cancellation branch and does not
  // call Release.
  _cancellationSource.Cancel();
}

void ReceivedItemView::Initialize(fundamentals::IData* itemData, int amount) {
  // The number identifies this use. If use 1 is still waiting when a second call starts use 2, use
  // 1 wakes to find _uses at 2 and leaves the release to use 2.
  StartRoutine(Show(itemData, amount, ++_uses));
}

engine::Task<void> ReceivedItemView::Show(fundamentals::IData* itemData, int amount, int use) {
  Ref<ReceivedItemView> self(this);
  // The token is copied out, so this wait stays tied to the source it began with even after
  // OnEnable has replaced the member.
  const engine::CancellationToken token = _cancellationSource.Token();
  try {
    _amountLabel->SetText(ReplaceAll(_startText, "<val>", std::to_string(amount)));
    _amountLabel->GetGameObject().SetActive(true);
    if (dynamic_cast<fundamentals::IAttributable*>(itemData))
      if (auto* icon = _icon.Get()) icon->SetSprite(SpriteOf(itemData));
    // Seconds become whole milliseconds with the fraction cut off: 1.5 gives 1500.
    co_await engine::Milliseconds(static_cast<int>(_disableTime * 1000.0f), token);
  } catch (const engine::OperationCanceledError&) {
    co_return;  // disabled: that was its release
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
  // The view may be gone after the wait, so self is tested before _uses is read. A logged failure
  // reaches this line too.
  if (self && use == _uses) Release();
}

void ReceivedItemView::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_amountLabel", _amountLabel);
  archive.Field("_icon", _icon);
  archive.Field("_disableTime", _disableTime);
}

// ---------------------------------------------------------------- SimpleItemView

void SimpleItemView::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
  if (!_inventoryManager) return;
  Ref<SimpleItemView> self(this);
  // The callback holds a Ref instead of this, so a container that registers after the view is
  // destroyed finds nothing to write to. It only sets the flag that Enable waits for; Enable then
  // does the lookup itself.
  _itemsContainer = _inventoryManager->GetItemContainer(_itemsContainerId, [self](economy::IItemsContainer&) {
    if (SimpleItemView* view = self.Get()) view->_isInitialized = true;
  });
  if (_itemsContainer) _isInitialized = true;
}

void SimpleItemView::OnEnable() {
  // Stops an Enable that is still waiting from an earlier enabling, so that two of them do not go
  // on to subscribe.
  _cancellationSource.Cancel();
  _cancellationSource = engine::CancellationTokenSource();
  StartRoutine(Enable(_cancellationSource.Token()));
}

engine::Task<void> SimpleItemView::Enable(engine::CancellationToken token) {
  if (!_itemsContainer && _inventoryManager) {
    auto initialized = [this] { return _isInitialized; };
    // The token ends this wait when the view is disabled, so a container that registers later does
    // not subscribe a disabled view.
    co_await engine::Until(initialized, token);
    _itemsContainer = _inventoryManager->GetItemContainer(_itemsContainerId);
  }
  if (economy::IItemsContainer* container = _itemsContainer.Get()) {
    // Removing the handlers before adding them keeps one subscription each, however often this
    // runs; a second one would refresh twice per event.
    container->OnItemAdded().Unsubscribe<&SimpleItemView::HandleItemAdding>(this);
    container->OnItemRemoved().Unsubscribe<&SimpleItemView::HandleItemRemoving>(this);
    container->OnItemAdded().Subscribe<&SimpleItemView::HandleItemAdding>(this);
    container->OnItemRemoved().Subscribe<&SimpleItemView::HandleItemRemoving>(this);
  }
  // Runs without a container too, which hides the counter, and picks up changes that happened
  // while the view was disabled.
  RefreshViewInfo();
}

void SimpleItemView::OnDisable() {
  _cancellationSource.Cancel();
  if (economy::IItemsContainer* container = _itemsContainer.Get()) {
    container->OnItemAdded().Unsubscribe<&SimpleItemView::HandleItemAdding>(this);
    container->OnItemRemoved().Unsubscribe<&SimpleItemView::HandleItemRemoving>(this);
  }
}

void SimpleItemView::HandleItemAdding(const std::string& id, int) {
  // The event's amount is ignored and the total is read again from the container, so the counter
  // cannot drift from the stock.
  if (id == _itemDataId) RefreshViewInfo();
}

void SimpleItemView::HandleItemRemoving(const std::string& id, int) {
  if (id == _itemDataId) RefreshViewInfo();
}

void SimpleItemView::RefreshViewInfo() {
  engine::GameObject* shown = _container.Get();
  economy::IItemsContainer* container = _itemsContainer.Get();
  if (!container) {
    if (shown) shown->SetActive(false);
    return;
  }
  const int amount = container->GetItemAmount(_itemDataId);
  // The text is updated even while _container is hidden or unset, so it is already correct when
  // the object is shown.
  if (auto* text = _moneyText.Get()) text->SetText(engine::ThousandsText(amount));
  if (!shown) return;
  // At 0 without _disableIfEmpty neither branch runs and the object keeps whatever active state it
  // had.
  if (amount > 0)
    shown->SetActive(true);
  else if (_disableIfEmpty)
    shown->SetActive(false);
}

void SimpleItemView::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_itemsContainerId", _itemsContainerId);
  archive.Field("_itemDataId", _itemDataId);
  archive.Field("_moneyText", _moneyText);
  archive.Field("_container", _container);
  archive.Field("_disableIfEmpty", _disableIfEmpty);
}

// ---------------------------------------------------------------- WorldCanvasRotation

void WorldCanvasRotation::Rotate() {
  engine::ui::Canvas* canvas = _canvas.Get();
  engine::Camera* camera = canvas ? canvas->WorldCamera().Get() : nullptr;
  if (!camera) return;
  const engine::Vector3 a = camera->GetTransform().EulerAngles();
  engine::Transform* parent = GetTransform().Parent();
  // Without a parent the up vector is the world's own, so the tilt is 0.
  const engine::Vector3 up = parent ? parent->Up() : engine::math::Up;
  // The angle is measured from the parent's up to the world's up, hence the minus below: a result
  // of -30 gives a z angle of 30 before the offset.
  const float tilt = engine::math::SignedAngle(up, engine::math::Up, engine::math::Forward);
  GetTransform().SetEulerAngles(
      {a.x + offsetRotation.x, a.y + offsetRotation.y, (freezeRotationZ ? 0.0f : -tilt) + offsetRotation.z});
}

void WorldCanvasRotation::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_canvas", _canvas);
  archive.Field("offsetRotation", offsetRotation);
  archive.Field("freezeRotationZ", freezeRotationZ);
}

}  // namespace presentation
