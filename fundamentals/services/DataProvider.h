#pragma once
// Scene components that publish an editor-chosen object in the shared registry under
// the key type T and the id _id, when their scene is injected.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/services/DataManager.h"

namespace fundamentals {

template <class T>
class DataProvider : public engine::Component {
 public:
  void Construct(std::shared_ptr<DataManager> dataManager) { dataManager->SetData<T>(_id, _object); }

  void Serialize(engine::Archive& archive) override {
    engine::Component::Serialize(archive);
    archive.Field("_id", _id);
    archive.Field("_object", _object);
  }

  std::string _id;
  engine::Ref<T> _object;
};

}  // namespace fundamentals
