/*
 * Turns sample objects into JSON and back and pins the exact text, type names and error messages.
 * Each sample type lists its fields in one Serialize method that serves both directions, so a test
 * writes with ToJson or ToJsonText and reads the result with FromJson or ReadInto. Class names
 * come from the TypeRegistry, which the fixture fills before the tests of a suite run.
 * SerializeContext carries what a caller may change, such as the handling of unknown members and
 * the hooks that write and resolve references.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/serialization/Archive.h"

namespace engine {
namespace {

// The gap in the numbers shows that JSON holds the enum's value: Angry is written as 3, not as its
// position 1.
enum class Mood { Calm = 0, Angry = 3 };

struct Inner {
  int count = 0;
  std::string label;
  // Runs for both writing and reading, the archive deciding which. The order of the Field calls is
  // the order of the members in the text.
  void Serialize(Archive& a) {
    a.Field("count", count);
    a.Field("label", label);
  }
  bool operator==(const Inner&) const = default;
};

// Holds a field for each kind of value the archive handles. The defaulted comparison covers every
// field, so a new one must also go into Serialize, SampleValues and the expected text, or the
// round trip proves nothing about it.
struct AllKinds {
  bool flag = false;
  int count = 0;
  std::int64_t big = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  Mood mood = Mood::Calm;
  Vector2 v2{0.0f};
  Vector3 v3{0.0f};
  Vector4 v4{0.0f};
  Quaternion rotation = math::Identity;
  Color tint;
  // An empty optional is written as null, not left out.
  std::optional<int> maybe;
  std::vector<int> list;
  std::map<std::string, int> byName;
  std::map<int, std::string> byId;
  OrderedMap<std::string, int> ordered;
  Inner inner;
  std::vector<Inner> inners;

  void Serialize(Archive& a) {
    a.Field("flag", flag);
    a.Field("count", count);
    a.Field("big", big);
    a.Field("ratio", ratio);
    a.Field("precise", precise);
    a.Field("text", text);
    a.Field("mood", mood);
    a.Field("v2", v2);
    a.Field("v3", v3);
    a.Field("v4", v4);
    a.Field("rotation", rotation);
    a.Field("tint", tint);
    a.Field("maybe", maybe);
    a.Field("list", list);
    a.Field("byName", byName);
    a.Field("byId", byId);
    a.Field("ordered", ordered);
    a.Field("inner", inner);
    a.Field("inners", inners);
  }
  bool operator==(const AllKinds&) const = default;
};

// Abstract, so data for it must name a concrete class. Trackable is a virtual base, which means a
// Trackable pointer can be turned into an IShape only with dynamic_cast, not static_cast.
class IShape : public virtual Trackable {
 public:
  virtual float Area() const = 0;
};

class Circle : public IShape {
 public:
  float radius = 1;
  float Area() const override { return 3.0f * radius * radius; }
  void Serialize(Archive& a) override { a.Field("radius", radius); }
};

class Square : public IShape {
 public:
  float side = 1;
  float Area() const override { return side * side; }
  void Serialize(Archive& a) override { a.Field("side", side); }
};

class Blob : public Trackable {
 public:
  int size = 0;
  void Serialize(Archive& a) override { a.Field("size", size); }
};

class BigBlob : public Blob {
 public:
  std::string extra;
  // The base call comes first and writes size before extra; without it the inherited field would
  // be lost in both directions.
  void Serialize(Archive& a) override {
    Blob::Serialize(a);
    a.Field("extra", extra);
  }
};

// Registered, but neither a Blob nor an IShape: it stands for a known class in the wrong place.
class Stone : public Trackable {};

// Keys equal when they are shapes of the same class: polymorphic keys by value.
struct SameShape {
  // typeid of the dereferenced pointer gives the object's own class, so two circles match whatever
  // their radius. The null checks come first because typeid of a dereferenced null pointer throws;
  // a null key therefore equals nothing, not even another null.
  bool operator()(const std::shared_ptr<IShape>& a, const std::shared_ptr<IShape>& b) const {
    return a && b && typeid(*a) == typeid(*b);
  }
};

// Collects the ways to hold an object: shared and unique pointers own theirs and write it in full,
// while the Ref only points at one and needs the context's hooks.
struct Holder {
  AllKinds values;
  std::vector<std::shared_ptr<Blob>> blobs;
  std::unique_ptr<IShape> shape;
  std::map<std::string, std::shared_ptr<IShape>> shapes;
  OrderedMap<std::string, int> pairs;  // written as a list of Key/Value pairs
  OrderedMap<std::shared_ptr<IShape>, int, SameShape> byShape;
  Ref<Blob> favourite;

  void Serialize(Archive& a) {
    a.Field("values", values);
    a.Field("blobs", blobs);
    a.Field("shape", shape);
    a.Field("shapes", shapes);
    // The extra reader and writer replace the usual object form {"z":1} with a list of pairs.
    // byShape needs no such arguments: its keys are objects, which cannot be JSON member names, so
    // it becomes a list anyway.
    a.Field("pairs", pairs, ReadPairList{}, WritePairList{});
    a.Field("byShape", byShape);
    a.Field("favourite", favourite);
  }
};

// IShape is registered although it cannot be created, because its name appears in list and map
// types and in messages.
void RegisterTestTypes() {
  TypeRegistry::Register<IShape>("Tests.Serial.IShape, EngineTests");
  TypeRegistry::Register<Circle>("Tests.Serial.Circle, EngineTests");
  TypeRegistry::Register<Square>("Tests.Serial.Square, EngineTests");
  TypeRegistry::Register<Blob>("Tests.Serial.Blob, EngineTests");
  TypeRegistry::Register<BigBlob>("Tests.Serial.BigBlob, EngineTests");
  TypeRegistry::Register<Stone>("Tests.Serial.Stone, EngineTests");
  TypeRegistry::Register<Inner>("Tests.Serial.Inner, EngineTests");
  TypeRegistry::Register<AllKinds>("Tests.Serial.AllKinds, EngineTests");
  TypeRegistry::Register<Holder>("Tests.Serial.Holder, EngineTests");
}

class SerialFixture : public ::testing::Test {
 protected:
  // Runs once for each suite. The aliases below make several suites from this one class, so the
  // same registrations are repeated in one process and must be harmless the second time.
  static void SetUpTestSuite() { RegisterTestTypes(); }
};
using SerialValues = SerialFixture;
using SerialPolymorphic = SerialFixture;
using SerialErrors = SerialFixture;
using SerialMaps = SerialFixture;
using SerialRefs = SerialFixture;
using SerialRegistry = SerialFixture;

// Every field differs from its default, so one that is skipped in writing or reading shows up in
// the comparison.
AllKinds SampleValues() {
  AllKinds v;
  v.flag = true;
  v.count = -42;
  // A detour through double would bring back 9007199254740992, one less.
  v.big = 9007199254740993LL;  // not representable as a double
  v.ratio = 0.1f;
  v.precise = 1.0 / 3.0;
  v.text = "quote \" backslash \\ newline \n tab \t unicode \xC3\xA9 \xE2\x82\xAC";
  v.mood = Mood::Angry;
  v.v2 = {1.5f, -2};
  v.v3 = {1, 2, 3};
  v.v4 = {0.25f, 0.5f, 0.75f, 1e-30f};
  v.rotation = math::Euler(10, 20, 30);
  v.tint = {1, 0.5f, 0.25f, 0.125f};
  v.maybe = 7;
  v.list = {3, 1, 2};
  v.byName = {{"b", 2}, {"a", 1}};
  v.byId = {{10, "ten"}, {-2, "minus two"}};
  // Added as z, then a, so a map that sorted its keys would be told apart from one that keeps
  // insertion order.
  v.ordered.emplace("z", 26);
  v.ordered.emplace("a", 1);
  v.inner = {5, "five"};
  v.inners = {{1, "one"}, {2, "two"}};
  return v;
}

// ---------------------------------------------------------------- values

TEST_F(SerialValues, EveryValueKindRoundTripsInBothRoles) {
  AllKinds original = SampleValues();
  for (TypeNames names : {TypeNames::Auto, TypeNames::All}) {
    SCOPED_TRACE(names == TypeNames::All ? "All" : "Auto");
    // The text is written with or without type names but read with the same plain call, so the
    // reader must accept both forms unasked.
    std::string text = ToJsonText(original, names);
    EXPECT_EQ(FromJson<AllKinds>(text), original) << text;
  }
}

TEST_F(SerialValues, WritesCompactOrderedJsonInTheDocumentedShapes) {
  AllKinds v;
  v.flag = true;
  v.ratio = 0.1f;
  v.text = "a\"b\nc";
  v.mood = Mood::Angry;
  v.v3 = {1, 2, 3};
  v.ordered.emplace("z", 1);
  v.ordered.emplace("a", 2);
  v.byId = {{2, "x"}};
  // Points worth noticing: whole floats keep ".0", 0.1f is written as 0.1 and not as its longer
  // double value, the integer key 2 becomes the string "2", and z stays before a.
  EXPECT_EQ(ToJsonText(v),
            R"({"flag":true,"count":0,"big":0,"ratio":0.1,"precise":0.0,"text":"a\"b\nc","mood":3,)"
            R"("v2":[0.0,0.0],"v3":[1.0,2.0,3.0],"v4":[0.0,0.0,0.0,0.0],"rotation":[0.0,0.0,0.0,1.0],)"
            R"("tint":[0.0,0.0,0.0,1.0],"maybe":null,"list":[],"byName":{},"byId":{"2":"x"},)"
            R"("ordered":{"z":1,"a":2},"inner":{"count":0,"label":""},"inners":[]})");
}

TEST_F(SerialValues, FloatsAndDoublesReadBackBitForBit) {
  // Edge values: negative zero, the smallest normal and subnormal numbers, and the largest finite
  // one.
  std::vector<float> floats = {0.1f,  1.0f / 3.0f, -0.0f, std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                               16777217.0f, 3.4028235e38f, 1e-45f};
  // A fixed seed gives the same numbers in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  while (floats.size() < 20000) {
    // Random bits rather than random values reach all exponents, tiny and huge alike. Infinities
    // and NaNs are dropped, as JSON has no number for them.
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(f)) floats.push_back(f);
  }
  std::vector<double> doubles;
  for (int i = 0; i < 2000; ++i) {
    double d = std::bit_cast<double>((static_cast<std::uint64_t>(rng()) << 32) | rng());
    if (std::isfinite(d)) doubles.push_back(d);
  }
  auto floatsBack = FromJson<std::vector<float>>(ToJsonText(floats));
  auto doublesBack = FromJson<std::vector<double>>(ToJsonText(doubles));
  // The loop indexes floatsBack by the original's size, so a difference in length has to end the
  // test here. The bits are compared because -0.0 == 0.0 would hide a lost sign.
  ASSERT_EQ(floatsBack.size(), floats.size());
  for (std::size_t i = 0; i < floats.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(floatsBack[i]), std::bit_cast<std::uint32_t>(floats[i])) << floats[i];
  for (std::size_t i = 0; i < doubles.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(doublesBack[i]), std::bit_cast<std::uint64_t>(doubles[i]));
  EXPECT_EQ(ToJsonText(std::vector<float>{0.1f, 2.5f, 1e-5f}), "[0.1,2.5,1e-05]");
}

TEST_F(SerialValues, ReadIntoFillsOnlyThePresentMembers) {
  AllKinds v = SampleValues();
  SerializeContext context;
  // The object is updated in place: inner.count keeps its 5 while inner.label changes, so nested
  // objects are merged too and not replaced.
  ReadInto(v, Json::parse(R"({"count": 5, "inner": {"label": "changed"}})"), context);
  AllKinds expected = SampleValues();
  expected.count = 5;
  expected.inner.label = "changed";
  EXPECT_EQ(v, expected);
}

// ---------------------------------------------------------------- polymorphism

Holder PolymorphicSample() {
  // The blobs cover three cases for a pointer: exactly the declared class, a subclass, and null.
  Holder h;
  h.blobs.push_back(std::make_shared<Blob>());
  h.blobs[0]->size = 1;
  auto big = std::make_shared<BigBlob>();
  big->size = 2;
  big->extra = "x";
  h.blobs.push_back(big);
  h.blobs.push_back(nullptr);
  auto circle = std::make_unique<Circle>();
  circle->radius = 2;
  h.shape = std::move(circle);
  h.shapes["sq"] = std::make_shared<Square>();
  h.shapes["none"] = nullptr;
  return h;
}

// Shared by the tests of both naming modes. A failed ASSERT only returns from this function, which
// is enough to protect the accesses that follow it here.
void ExpectPolymorphicSample(const Holder& h) {
  ASSERT_EQ(h.blobs.size(), 3u);
  // An exact class check: dynamic_cast would also let a BigBlob through.
  EXPECT_EQ(typeid(*h.blobs[0]), typeid(Blob));
  EXPECT_EQ(h.blobs[0]->size, 1);
  auto* big = dynamic_cast<BigBlob*>(h.blobs[1].get());
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->size, 2);
  EXPECT_EQ(big->extra, "x");
  EXPECT_EQ(h.blobs[2], nullptr);
  auto* circle = dynamic_cast<Circle*>(h.shape.get());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->radius, 2);
  EXPECT_NE(dynamic_cast<Square*>(h.shapes.at("sq").get()), nullptr);
  EXPECT_EQ(h.shapes.at("none"), nullptr);
}

TEST_F(SerialPolymorphic, AutoNamesOnlyObjectsWhoseClassDiffersFromTheDeclaredOne) {
  Json json = ToJson(PolymorphicSample());
  EXPECT_FALSE(json.contains("$type"));
  ASSERT_TRUE(json["blobs"].is_array());
  // The first blob is exactly the Blob its list declares and needs no name; the second is a
  // BigBlob, so its name leads its members. The shape is declared as an abstract class, so its
  // name is needed too.
  EXPECT_FALSE(json["blobs"][0].contains("$type"));
  EXPECT_EQ(json["blobs"][1].begin().key(), "$type");
  EXPECT_EQ(json["blobs"][1]["$type"], "Tests.Serial.BigBlob, EngineTests");
  EXPECT_EQ(json["shape"]["$type"], "Tests.Serial.Circle, EngineTests");
  EXPECT_TRUE(json["values"]["list"].is_array());
  EXPECT_FALSE(json["values"]["byName"].contains("$type"));
  ExpectPolymorphicSample(FromJson<Holder>(DumpJson(json)));
}

TEST_F(SerialPolymorphic, AllNamesEveryObjectListAndMap) {
  Json json = ToJson(PolymorphicSample(), TypeNames::All);
  EXPECT_EQ(json.begin().key(), "$type");
  EXPECT_EQ(json["$type"], "Tests.Serial.Holder, EngineTests");
  EXPECT_EQ(json["values"]["$type"], "Tests.Serial.AllKinds, EngineTests");
  // A JSON array has no room for a name, so the list is wrapped in an object with its elements
  // under "$values". A map is an object already and takes "$type" beside its entries, so an empty
  // one holds nothing else.
  EXPECT_EQ(json["blobs"]["$type"], "List[[Tests.Serial.Blob, EngineTests]]");
  EXPECT_EQ(json["blobs"]["$values"][0]["$type"], "Tests.Serial.Blob, EngineTests");
  EXPECT_EQ(json["values"]["list"], Json::parse(R"({"$type":"List[[Int32]]","$values":[]})"));
  EXPECT_EQ(json["values"]["byName"], Json::parse(R"({"$type":"Dictionary[[String],[Int32]]"})"));
  EXPECT_EQ(json["values"]["inners"]["$type"], "List[[Tests.Serial.Inner, EngineTests]]");
  EXPECT_EQ(json["shapes"].begin().key(), "$type");
  EXPECT_EQ(json["shapes"]["$type"], "Dictionary[[String],[Tests.Serial.IShape, EngineTests]]");
  ExpectPolymorphicSample(FromJson<Holder>(DumpJson(json), TypeNames::All));
}

// Names are built from the inside out: float gives Single, its vector List[[Single]], and that
// becomes the map's value type. Pointers leave no trace, both map kinds are a Dictionary, and an
// enum is named as the Int32 it is written as.
TEST_F(SerialPolymorphic, TypeNamesOfGenericValueKinds) {
  EXPECT_EQ(TypeName<std::vector<std::shared_ptr<IShape>>>::Get(), "List[[Tests.Serial.IShape, EngineTests]]");
  EXPECT_EQ((TypeName<std::map<std::string, int>>::Get()), "Dictionary[[String],[Int32]]");
  EXPECT_EQ((TypeName<OrderedMap<int, std::vector<float>>>::Get()), "Dictionary[[Int32],[List[[Single]]]]");
  EXPECT_EQ(TypeName<std::optional<bool>>::Get(), "Optional[[Boolean]]");
  EXPECT_EQ(TypeName<Mood>::Get(), "Int32");
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
  const char* name;
  const char* json;
  const char* message;  // the whole message of the error
};

TEST_F(SerialErrors, BadDataIsRefusedWithFileAndFieldPath) {
  // A message reads file, path, reason: a dot leads to a member and [i] to an element, as in
  // values.inners[1].count. Keys are compared after conversion, so "1" and "01" are both 1 and the
  // second is a duplicate. Likewise two circles clash in byShape despite their different radius.
  const ErrorCase cases[] = {
      {"malformed", R"({"values": )", "holder.json: malformed JSON: "},
      {"wrong shape deep in a list", R"({"values": {"inners": [{"count": 1}, {"count": "x"}]}})",
       "holder.json: values.inners[1].count: expected an integer"},
      {"typo", R"({"values": {"inners": [{"cuont": 1}]}})", "holder.json: values.inners[0].cuont: unknown member"},
      {"int out of range", R"({"values": {"count": 3000000000}})", "holder.json: values.count: number out of range"},
      {"float out of range", R"({"values": {"ratio": 1e300}})", "holder.json: values.ratio: number out of range"},
      {"vector length", R"({"values": {"v3": [1, 2]}})", "holder.json: values.v3: expected an array of 3 numbers"},
      {"vector element", R"({"values": {"v2": [1, "2"]}})", "holder.json: values.v2[1]: expected a number"},
      {"integer key", R"({"values": {"byId": {"x1": "a"}}})", "holder.json: values.byId.x1: expected an integer key"},
      {"duplicate integer key", R"({"values": {"byId": {"1": "a", "01": "b"}}})",
       "holder.json: values.byId.01: duplicate key"},
      {"unknown type", R"({"shape": {"$type": "Nope.Shape, Nowhere"}})",
       "holder.json: shape: unknown type 'Nope.Shape, Nowhere'"},
      {"not the declared type", R"({"shape": {"$type": "Tests.Serial.Stone, EngineTests"}})",
       "holder.json: shape: type 'Tests.Serial.Stone, EngineTests' is not a Tests.Serial.IShape, EngineTests"},
      {"abstract named", R"({"shape": {"$type": "Tests.Serial.IShape, EngineTests"}})",
       "holder.json: shape: type 'Tests.Serial.IShape, EngineTests' cannot be created from data"},
      {"abstract without a type", R"({"shape": {"radius": 1}})",
       "holder.json: shape: missing \"$type\" for Tests.Serial.IShape, EngineTests"},
      {"value object of another class", R"({"values": {"inner": {"$type": "Tests.Serial.Blob, EngineTests"}}})",
       "holder.json: values.inner: type 'Tests.Serial.Blob, EngineTests' is not a Tests.Serial.Inner, EngineTests"},
      {"list of another type", R"({"blobs": {"$type": "List[[Int32]]", "$values": []}})",
       "holder.json: blobs: type 'List[[Int32]]' is not a List[[Tests.Serial.Blob, EngineTests]]"},
      {"map of another type", R"({"shapes": {"$type": "Dictionary[[String],[Int32]]"}})",
       "holder.json: shapes: type 'Dictionary[[String],[Int32]]' is not a "
       "Dictionary[[String],[Tests.Serial.IShape, EngineTests]]"},
      {"duplicate pair key", R"({"pairs": [{"Key": "a", "Value": 1}, {"Key": "a", "Value": 2}]})",
       "holder.json: pairs[1].Key: duplicate key"},
      {"pair without key", R"({"pairs": [{"Value": 1}]})", "holder.json: pairs[0]: missing Key"},
      {"polymorphic pair key twice",
       R"({"byShape": [{"Key": {"$type": "Tests.Serial.Circle, EngineTests"}, "Value": 1},
                      {"Key": {"$type": "Tests.Serial.Circle, EngineTests", "radius": 3}, "Value": 2}]})",
       "holder.json: byShape[1].Key: duplicate key"},
      {"not an object", R"([1, 2])", "holder.json: expected an object"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The last argument is only the name put in front of each message; no file is opened.
      FromJson<Holder>(c.json, TypeNames::Auto, "holder.json");
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      std::string what = e.what();
      // What follows the prefix here is the JSON parser's own wording, so only the start is
      // compared: rfind from position 0 can match nowhere else.
      if (std::string_view(c.name) == "malformed")
        EXPECT_EQ(what.rfind(c.message, 0), 0u) << what;
      else
        EXPECT_EQ(what, c.message);
    }
  }
}

TEST_F(SerialErrors, UnknownMembersCanBeAllowed) {
  SerializeContext lenient;
  // With the check off, "later" is passed over and the known member is still read.
  lenient.rejectUnknownMembers = false;
  Inner inner;
  ReadInto(inner, Json::parse(R"({"count": 2, "later": true})"), lenient);
  EXPECT_EQ(inner.count, 2);
}

TEST_F(SerialErrors, WritingAnUnregisteredClassWithTypeNamesFails) {
  // A local class that is not registered. Writing it works as long as no name is asked for; with
  // All it must have one, so the write throws.
  struct Unnamed {
    void Serialize(Archive&) {}
  };
  EXPECT_NO_THROW(ToJson(Unnamed{}));
  EXPECT_THROW(ToJson(Unnamed{}, TypeNames::All), SerializationError);
  // Infinity has no JSON number, so writing refuses it instead of producing text that would not
  // read back.
  EXPECT_THROW(ToJson(std::numeric_limits<float>::infinity()), SerializationError);
}

// ---------------------------------------------------------------- maps

TEST_F(SerialMaps, OrderedMapKeepsInsertionOrderThroughEditsAndText) {
  OrderedMap<std::string, int> m;
  m.emplace("c", 3);
  m.emplace("a", 1);
  m["b"] = 2;
  // An existing key is left alone: the call returns false and c keeps its 3.
  EXPECT_FALSE(m.emplace("c", 99).second);
  // Erasing and adding again moves a key to the end: c, a, b becomes c, b and then c, b, a.
  EXPECT_TRUE(m.erase("a"));
  m.emplace("a", 4);
  std::vector<std::string> keys;
  for (auto& [k, v] : m) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(m.at("c"), 3);
  EXPECT_EQ(ToJsonText(m), R"({"c":3,"b":2,"a":4})");
  EXPECT_EQ((FromJson<OrderedMap<std::string, int>>(R"({"c":3,"b":2,"a":4})")), m);
  // A sorted map would begin with -3; this one begins with 5, the first key in the text.
  EXPECT_EQ((FromJson<OrderedMap<int, int>>(R"({"5":1,"-3":2})")).begin()->first, 5);
}

TEST_F(SerialMaps, PairListsAndObjectKeyedMapsRoundTrip) {
  Holder h;
  h.pairs.emplace("z", 1);
  h.pairs.emplace("a", 2);
  auto circle = std::make_shared<Circle>();
  circle->radius = 4;
  h.byShape.emplace(circle, 10);
  h.byShape.emplace(std::make_shared<Square>(), 20);
  EXPECT_FALSE(h.byShape.emplace(std::make_shared<Circle>(), 30).second);  // same class: same key

  Json json = ToJson(h);
  EXPECT_EQ(json["pairs"], Json::parse(R"([{"Key":"z","Value":1},{"Key":"a","Value":2}])"));
  // The key is declared as IShape, so it carries its class name even in Auto mode.
  EXPECT_EQ(json["byShape"][0], Json::parse(R"({"Key":{"$type":"Tests.Serial.Circle, EngineTests","radius":4.0},"Value":10})"));
  Json all = ToJson(h, TypeNames::All);
  EXPECT_EQ(all["pairs"]["$type"], "List[[KeyValuePair[[String],[Int32]]]]");
  // The list's own name covers the pairs; the single pair gets no "$type".
  EXPECT_EQ(all["pairs"]["$values"][0], Json::parse(R"({"Key":"z","Value":1})"));
  EXPECT_EQ(all["byShape"]["$type"], "List[[KeyValuePair[[Tests.Serial.IShape, EngineTests],[Int32]]]]");

  for (const Json& form : {json, all}) {
    Holder back = FromJson<Holder>(DumpJson(form));
    EXPECT_EQ(back.pairs, h.pairs);
    ASSERT_EQ(back.byShape.size(), 2u);
    // The radius is checked on its own because SameShape ignores it: a circle read back with the
    // wrong radius would still count as the same key.
    auto* key = dynamic_cast<Circle*>(back.byShape.begin()->first.get());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->radius, 4);
    EXPECT_EQ(back.byShape.begin()->second, 10);
  }
}

// ---------------------------------------------------------------- refs

TEST_F(SerialRefs, RefsGoThroughTheContextHooksAndAreNullWithout) {
  Blob target;
  target.size = 3;
  Stone stone;
  Holder h;
  h.favourite = Ref<Blob>(target);

  EXPECT_TRUE(ToJson(h)["favourite"].is_null());  // a save holds no references

  SerializeContext context;
  // The hook returns the JSON that stands for the target, here a made-up number. Without a hook
  // the field is written as null, as checked above.
  context.writeRef = [&](const Trackable& t, Archive&) -> Json {
    EXPECT_EQ(&t, static_cast<const Trackable*>(&target));
    return {{"$ref", 1}};
  };
  Json json = ToJson(h, context);
  EXPECT_EQ(json["favourite"], Json::parse(R"({"$ref":1})"));

  // Captured by reference in the hook below, so changing it later changes what the same context
  // resolves to.
  Trackable* answer = &target;
  context.resolveRef = [&](const Json& value, const RefType& declared, Archive&) -> Trackable* {
    EXPECT_EQ(value["$ref"], 1);
    EXPECT_EQ(*declared.type, typeid(Blob));
    return answer;
  };
  EXPECT_EQ(FromJson<Holder>(json, context).favourite.Get(), &target);
  // Without a resolver the reference is read as null, even though the data holds one; this is no
  // error.
  EXPECT_FALSE(FromJson<Holder>(json).favourite);

  // The hook may return any Trackable, so the reader checks it against the declared class. No file
  // name was passed, so the message starts with the path.
  answer = &stone;
  try {
    FromJson<Holder>(json, context);
    ADD_FAILURE() << "no error";
  } catch (const SerializationError& e) {
    EXPECT_STREQ(e.what(), "favourite: the referenced Tests.Serial.Stone, EngineTests is not a Tests.Serial.Blob, EngineTests");
  }
}

// ---------------------------------------------------------------- registry

TEST_F(SerialRegistry, IsClosedAndConsistent) {
  // A name and a class belong together one to one. The same pair again is accepted, but a name
  // taken by another class, or a second name for a registered class, throws.
  EXPECT_NO_THROW(RegisterTestTypes());  // again: nothing changes
  EXPECT_THROW(TypeRegistry::Register<Square>("Tests.Serial.Circle, EngineTests"), std::logic_error);
  EXPECT_THROW(TypeRegistry::Register<Square>("Tests.Serial.Square2, EngineTests"), std::logic_error);

  EXPECT_EQ(TypeRegistry::NameOf<BigBlob>(), "Tests.Serial.BigBlob, EngineTests");
  EXPECT_THROW(TypeRegistry::NameOf<ErrorCase>(), SerializationError);

  // The template argument is the base the caller needs: a BigBlob is a Blob and is made, while
  // Circle is registered but refused, just as an unknown name is.
  std::unique_ptr<Blob> made = TypeRegistry::Create<Blob>("Tests.Serial.BigBlob, EngineTests");
  EXPECT_NE(dynamic_cast<BigBlob*>(made.get()), nullptr);
  EXPECT_THROW(TypeRegistry::Create<Blob>("Tests.Serial.Circle, EngineTests"), SerializationError);
  EXPECT_THROW(TypeRegistry::Create<Blob>("Tests.Serial.Missing, EngineTests"), SerializationError);
}

}  // namespace
}  // namespace engine
