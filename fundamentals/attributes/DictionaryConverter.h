#pragma once
// The JSON form of a dictionary with object keys: the list of its {"Key", "Value"}
// pairs in dictionary order. Under TypeNames::All the list is
// {"$type": "List[[KeyValuePair[[K],[V]]]]", "$values": [...]} and each pair holds
// only "Key" and "Value". Reading builds a new dictionary that replaces the field's;
// a key that occurs twice fails the whole read. For
//     archive.Field(name, map, DictionaryConverter<Map>::Read, DictionaryConverter<Map>::Write)
#include <string>

#include "engine/serialization/Archive.h"

namespace fundamentals {

template <class Map>
struct DictionaryConverter {
  using Key = typename Map::key_type;
  using Value = typename Map::mapped_type;

  static std::string ListTypeName() { return "List[[" + engine::PairTypeName<Key, Value>() + "]]"; }

  static engine::Json Write(const Map& map, engine::Archive& at) {
    const bool all = at.Names() == engine::TypeNames::All;
    engine::Json out = all ? engine::Json{{"$type", ListTypeName()}, {"$values", engine::Json::array()}}
                           : engine::Json::array();
    engine::Json& list = all ? out["$values"] : out;
    std::size_t index = 0;
    for (const auto& [key, value] : map) {
      engine::Json& element = list.emplace_back(engine::Json::object());
      engine::Archive pair = at.Element(element, index++);
      engine::Json& k = element["Key"];
      engine::Archive keyAt = pair.Child(k, "Key");
      engine::JsonValue<Key>::Write(k, key, keyAt);
      engine::Json& v = element["Value"];
      engine::Archive valueAt = pair.Child(v, "Value");
      engine::JsonValue<Value>::Write(v, value, valueAt);
    }
    return out;
  }

  static void Read(const engine::Json& in, Map& map, engine::Archive& at) {
    const engine::Json& list = engine::detail::ListValues(in, &ListTypeName, at);
    Map result;
    for (std::size_t i = 0; i < list.size(); ++i) {
      engine::Archive pair = at.Element(list[i], i);
      engine::detail::ExpectObject(list[i], pair);
      const engine::Json* k = pair.Member("Key");
      if (!k) pair.Fail("missing \"Key\"");
      engine::Archive keyAt = pair.Child(*k, "Key");
      Key key{};
      engine::JsonValue<Key>::Read(*k, key, keyAt);
      if (!key) keyAt.Fail("a key cannot be null");
      Value value{};
      if (const engine::Json* v = pair.Member("Value")) {
        engine::Archive valueAt = pair.Child(*v, "Value");
        engine::JsonValue<Value>::Read(*v, value, valueAt);
      }
      if (at.Context().rejectUnknownMembers) pair.RejectUnknownMembers();
      if (!result.emplace(std::move(key), std::move(value)).second)
        keyAt.Fail("an entry with the same key has already been added");
    }
    map = std::move(result);
  }
};

}  // namespace fundamentals
