// Characters and looks: the index, applying a character to a unit through its handler,
// and the two hero behaviours.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/World.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "units/RegisterTypes.h"
#include "units/characters/Characters.h"
#include "units/characters/HeroBehaviours.h"
#include "units/units/Unit.h"

using namespace units;
using engine::GameObject;
using engine::Ref;
using fundamentals::CharactersTag;
using fundamentals::MaterialAttribute;
using fundamentals::MeshAttribute;
using fundamentals::StaticsTag;

namespace {

// Builds character data and a player unit by hand and checks what arrives on the arms renderer. A
// character id set on the unit is looked up in the manager's index, the attributes found there are
// copied into those the unit already holds, and these in turn dress the renderer. The fixture
// prepares the index; a test then calls Dress before Handler, because the handler picks up the
// unit's attributes when it is enabled. The hero behaviours at the end take another way and find
// their renderer by key through the implementor.
struct Implementor : fundamentals::IImplementor {
  std::map<std::string, Ref<engine::Object>> objects;
  // A missing key gives an empty reference, so a test switches a condition on or off by adding or
  // erasing its entry.
  Ref<engine::Object> FindObject(const std::string& key) override {
    auto it = objects.find(key);
    return it == objects.end() ? Ref<engine::Object>() : it->second;
  }
};

// A null mesh or material leaves the attribute out instead of adding an empty one, which is how a
// character comes to lack a look. The caller owns the result, and the config only refers to it.
std::unique_ptr<CharacterData> Character(const std::string& id, engine::Mesh* mesh, engine::Material* material) {
  auto data = std::make_unique<CharacterData>();
  data->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  if (mesh) data->AddAttribute<CharactersTag, MeshAttribute>(nullptr, std::make_shared<MeshAttribute>(mesh));
  if (material)
    data->AddAttribute<CharactersTag, MaterialAttribute>(nullptr, std::make_shared<MaterialAttribute>(material));
  // Not held by the unit: never added to it.
  data->AddAttribute<CharactersTag, fundamentals::NameAttribute>(nullptr,
                                                                 std::make_shared<fundamentals::NameAttribute>(id));
  return data;
}

class Characters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { units::RegisterTypes(); }

  Characters() {
    builder = Character("Builder", &builderMesh, &builderMaterial);
    tourist = Character("Tourist", &touristMesh, nullptr);
    // The third entry is data without attributes, which the index has to pass over.
    config._charactersData = {Ref<fundamentals::IData>(builder.get()), Ref<fundamentals::IData>(tourist.get()),
                              Ref<fundamentals::IData>(&notAttributable)};
    manager = std::make_shared<CharactersManager>(Ref<CharactersConfig>(&config), nullptr);

    auto* object = GameObject::Create("Player");
    unit = object->AddComponent<Unit>();
    arms = GameObject::Create("Arms", &object->GetTransform())->AddComponent<engine::SkinnedMeshRenderer>();
    // Two materials, so that a test can tell replacing slot 0 from replacing the whole list.
    arms->SetMaterials({Ref<engine::Material>(&skin), Ref<engine::Material>(&second)});
  }

  // Authored as the player's: the id and two empty look attributes.
  void Dress(const std::string& id) {
    // Kept in the fixture as well as on the unit, so that a test can change the id later on the
    // very object the handler listens to.
    character = std::make_shared<CharacterAttribute>(id);
    unit->AddAttribute<CharactersTag, CharacterAttribute>(nullptr, character);
    unit->AddAttribute<CharactersTag, MeshAttribute>(nullptr, std::make_shared<MeshAttribute>());
    unit->AddAttribute<CharactersTag, MaterialAttribute>(nullptr, std::make_shared<MaterialAttribute>());
  }
  // Makes a new handler for whatever unit the fixture points to at that moment. Its object stays
  // inactive until the unit, the renderer and the manager are set; enabling it applies the current
  // character and subscribes to changes.
  CharacterAttributeHandler& Handler() {
    auto* object = GameObject::Create("Handler");
    object->SetActive(false);
    auto* handler = object->AddComponent<CharacterAttributeHandler>();
    handler->SetAttributable(Ref<fundamentals::IAttributable>(unit));
    handler->_armsMeshRenderer = arms;
    handler->Construct(manager);
    object->SetActive(true);
    return *handler;
  }

  engine::World world;
  engine::Mesh builderMesh{"builder"}, touristMesh{"tourist"};
  engine::Material builderMaterial{"builder"}, skin{"skin"}, second{"second"};
  // These own the data that the config refers to, so they have to live as long as the manager is
  // used.
  std::unique_ptr<CharacterData> builder, tourist;
  fundamentals::StringAttribute notAttributable;  // data, but not attributable
  CharactersConfig config;
  std::shared_ptr<CharactersManager> manager;
  Unit* unit;
  engine::SkinnedMeshRenderer* arms;
  std::shared_ptr<CharacterAttribute> character;
};

TEST_F(Characters, TheIndexTakesAttributableEntriesWithAnId) {
  EXPECT_EQ(manager->GetCharacterData("Builder").Get(), static_cast<fundamentals::IData*>(builder.get()));
  EXPECT_EQ(manager->GetCharacterData("Tourist").Get(), static_cast<fundamentals::IData*>(tourist.get()));
  // An empty id and an unknown one both give an empty reference, not an error.
  EXPECT_FALSE(manager->GetCharacterData(""));
  EXPECT_FALSE(manager->GetCharacterData("Nobody"));
}

TEST_F(Characters, ApplyingCopiesIntoHeldAttributesOnlyAndKeepsTheMaterialADataLacks) {
  Dress("Builder");
  Handler();
  EXPECT_EQ(arms->SharedMesh().Get(), &builderMesh);
  EXPECT_EQ(arms->Materials(), (std::vector<Ref<engine::Material>>{&builderMaterial, &second}));  // slot 0 only
  // The data does carry a name under the same tag; since the unit holds none, it is skipped and
  // not added.
  EXPECT_FALSE((unit->GetAttribute<CharactersTag, fundamentals::NameAttribute>()));

  character->SetValue("Tourist");  // no material in that data
  EXPECT_EQ(arms->SharedMesh().Get(), &touristMesh);
  // The Tourist has no material to copy, so the Builder's, applied before it, stays on the
  // renderer.
  EXPECT_EQ(arms->SharedMaterial().Get(), &builderMaterial);

  character->SetValue("Nobody");  // unknown: nothing applies
  EXPECT_EQ(arms->SharedMesh().Get(), &touristMesh);

  // Counts for both attributes below: the repeated id must add 0 and the two empty writes 1 each,
  // which gives the 2 at the end.
  int changes = 0;
  character->OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });
  character->SetValue("Nobody");  // the same non-empty id raises nothing
  EXPECT_EQ(changes, 0);
  CharacterAttribute empty;
  empty.OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });
  empty.SetValue("");
  empty.SetValue("");  // an empty id is written and raised again
  EXPECT_EQ(changes, 2);
}

TEST_F(Characters, AReEnabledHandlerListensOnceAndAUnitWithoutCharacterIsLeftAlone) {
  Dress("Tourist");
  CharacterAttributeHandler& handler = Handler();
  handler.GetGameObject().SetActive(false);
  // If disabling left the old subscription in place, the count after enabling again would be 2.
  handler.GetGameObject().SetActive(true);
  EXPECT_EQ(character->OnChanged.Count(), 1u);
  EXPECT_EQ((unit->GetAttribute<CharactersTag, MeshAttribute>()->OnChanged.Count()), 1u);
  handler.GetGameObject().SetActive(false);
  EXPECT_EQ(character->OnChanged.Count(), 0u);

  // Has a mesh attribute but no character. The handler must not listen even to the mesh, although
  // it could dress the arms from it.
  auto* bare = GameObject::Create("Bare")->AddComponent<Unit>();
  auto mesh = std::make_shared<MeshAttribute>();
  bare->AddAttribute<CharactersTag, MeshAttribute>(nullptr, mesh);
  // Handler() reads this field, so it has to point to the bare unit before the call.
  unit = bare;
  Handler();
  EXPECT_EQ(mesh->OnChanged.Count(), 0u);
}

// ---------------------------------------------------------------- hero behaviours

struct EffectService : frame::IAssetsService {
  // Counts requests and returns separately. A sum of 0 later shows that neither happened, since
  // counts cannot cancel out.
  int given = 0;
  int revoked = 0;
  // Ignores the contract and makes a new object for each request. Nothing is awaited in it, so no
  // asset has to be loaded.
  engine::Task<Ref<engine::Trackable>> GetAsset(frame::ContractRef, Ref<engine::Transform>, frame::ProgressCallback,
                                                frame::AssetClass) override {
    ++given;
    auto* fx = GameObject::Create("Dust")->AddComponent<engine::ParticleSystem>();
    // Off, so that the system seen playing later must have been started by the behaviour.
    fx->SetPlayOnAwake(false);
    co_return Ref<engine::Trackable>(fx);
  }
  void RevokeAsset(frame::ContractRef) override { ++revoked; }
};

TEST_F(Characters, HeroBehavioursDressTheNamedMeshAndSpawnTheEffectUnlessArcadeIdle) {
  Implementor implementor;
  HeroMeshChangeBehaviour change;
  change._skinMesh = &touristMesh;
  change._skinMaterial = &builderMaterial;
  change._meshKey = "HeroMesh";
  {
    // The implementor is still empty, so the lookup fails. The capture ends with this block and
    // covers that one call.
    engine::LogCapture log;
    change.Perform(implementor);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Error, mesh renderer doesn't exist!");
  }
  // The same behaviour then performs again: the failed lookup must not have left it unable to
  // work.
  implementor.objects["HeroMesh"] = Ref<engine::Object>(arms);
  change.Perform(implementor);
  EXPECT_EQ(arms->SharedMesh().Get(), &touristMesh);
  EXPECT_EQ(arms->SharedMaterial().Get(), &builderMaterial);

  auto service = std::make_shared<EffectService>();
  auto assets = std::make_shared<frame::AssetsManager>();
  assets->Construct(service);
  HeroMeshFXChangeBehaviour fx;
  fx.Construct(assets);
  fx._meshKey = "HeroMesh";
  fx._particlesFX = std::make_shared<fundamentals::AddressableInstantiateContract<engine::ParticleSystem>>();

  // With an object found under this key, Perform asks for no effect, and Interrupt after it has
  // nothing to give back.
  implementor.objects["IsArcadeIdle"] = Ref<engine::Object>(&unit->GetGameObject());
  fx.Perform(implementor);
  fx.Interrupt(implementor);
  EXPECT_EQ(service->given + service->revoked, 0);

  implementor.objects.erase("IsArcadeIdle");
  fx.Perform(implementor);
  // Gives the asset request a frame to finish before the effect is looked for.
  world.Step();
  auto* dust = world.FindObject("Dust");
  ASSERT_NE(dust, nullptr);
  auto* system = dust->GetComponent<engine::ParticleSystem>();
  // The effect hangs under the arms and also takes its emission shape from their renderer, so both
  // links are checked.
  EXPECT_EQ(dust->GetTransform().Parent(), &arms->GetTransform());
  EXPECT_EQ(system->Shape().skinnedMeshRenderer.Get(), arms);
  EXPECT_TRUE(system->IsPlaying());
  fx.Interrupt(implementor);
  EXPECT_EQ(service->revoked, 1);
}

}  // namespace
