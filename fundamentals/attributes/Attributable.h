#pragma once
// The attributable container classes. They behave alike (see IAttributable.h); they
// differ only in what they are to the engine.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "fundamentals/attributes/AttributableHost.h"
#include "fundamentals/attributes/IData.h"

namespace fundamentals {

// A plain attributable object (items, quests), saved as JSON.
class Attributable : public AttributableHost<PlainObject> {};

class AttributableContainer : public Attributable {};

class AttributableData : public Attributable, public virtual IData {};

// An attributable data asset.
class AttributableScriptableObject : public AttributableHost<engine::ScriptableObject> {};

// An attributable data asset kept in data lists.
class AttributableScriptableData : public AttributableScriptableObject, public virtual IData {};

// An attributable scene component.
class AttributableMonoBehaviour : public AttributableHost<engine::Component> {};

}  // namespace fundamentals
