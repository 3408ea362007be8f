// Writing and reading back the JSON of an object that holds a list of a few dozen
// small polymorphic objects (the shape of an attribute set in a save).
#include <benchmark/benchmark.h>

#include "engine/serialization/Archive.h"

namespace {

using engine::Archive;

// Times the engine's JSON writer and reader on a mixed list of small objects held through
// base-class pointers. MakeHolder registers the type names and builds the list, and the two
// benchmarks at the end turn it into text or parse that text back. Each class adds its own fields
// to those of BenchItem, so one write goes from the holder through the list into the override of
// each element. Registration has to come before any conversion, and both benchmarks get it by
// calling MakeHolder first.
class BenchItem : public virtual engine::Trackable {
 public:
  std::string _id;
  void Serialize(Archive& a) override { a.Field("_id", _id); }
};

class BenchInt : public BenchItem {
 public:
  int _value = 0;
  void Serialize(Archive& a) override {
    // The base runs first, so _id is visited before the fields of the derived class.
    BenchItem::Serialize(a);
    a.Field("_value", _value);
  }
};

class BenchFloat : public BenchItem {
 public:
  float _value = 0;
  std::vector<float> _history;
  void Serialize(Archive& a) override {
    BenchItem::Serialize(a);
    a.Field("_value", _value);
    a.Field("_history", _history);
  }
};

class BenchText : public BenchItem {
 public:
  std::string _text;
  bool _flag = false;
  void Serialize(Archive& a) override {
    BenchItem::Serialize(a);
    a.Field("_text", _text);
    a.Field("_flag", _flag);
  }
};

struct BenchHolder {
  std::string _name;
  std::vector<std::shared_ptr<BenchItem>> _items;
  void Serialize(Archive& a) {
    a.Field("_name", _name);
    a.Field("_items", _items);
  }
};

BenchHolder MakeHolder(int count) {
  engine::TypeRegistry::Register<BenchItem>("Bench.BenchItem, Bench");
  engine::TypeRegistry::Register<BenchInt>("Bench.BenchInt, Bench");
  engine::TypeRegistry::Register<BenchFloat>("Bench.BenchFloat, Bench");
  engine::TypeRegistry::Register<BenchText>("Bench.BenchText, Bench");
  engine::TypeRegistry::Register<BenchHolder>("Bench.BenchHolder, Bench");
  BenchHolder h;
  h._name = "Guest attributes";
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<BenchItem> item;
    // The three classes take turns: with a count of 48 there are 16 of each, starting with
    // BenchInt at i = 0.
    switch (i % 3) {
      case 0: {
        auto v = std::make_shared<BenchInt>();
        v->_value = i * 7;
        item = v;
        break;
      }
      case 1: {
        auto v = std::make_shared<BenchFloat>();
        v->_value = static_cast<float>(i) * 0.1f;
        v->_history = {0.5f, 1.25f, static_cast<float>(i)};
        item = v;
        break;
      }
      default: {
        auto v = std::make_shared<BenchText>();
        v->_text = "entry " + std::to_string(i);
        // Text items sit at i = 2, 5, 8 and so on, so the flag alternates between true and false.
        v->_flag = i % 2 == 0;
        item = v;
      }
    }
    item->_id = "Item" + std::to_string(i);
    h._items.push_back(item);
  }
  return h;
}

void BM_WriteJsonText(benchmark::State& state) {
  BenchHolder h = MakeHolder(static_cast<int>(state.range(0)));
  auto names = state.range(1) ? engine::TypeNames::All : engine::TypeNames::Auto;
  for (auto _ : state) benchmark::DoNotOptimize(engine::ToJsonText(h, names));
}
BENCHMARK(BM_WriteJsonText)->ArgsProduct({{48}, {0, 1}});

void BM_ReadJsonText(benchmark::State& state) {
  auto names = state.range(1) ? engine::TypeNames::All : engine::TypeNames::Auto;
  // The text is made once, outside the timed loop, and with the same names mode that the reader is
  // given.
  std::string text = engine::ToJsonText(MakeHolder(static_cast<int>(state.range(0))), names);
  for (auto _ : state) benchmark::DoNotOptimize(engine::FromJson<BenchHolder>(text, names));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadJsonText)->ArgsProduct({{48}, {0, 1}});

}  // namespace
