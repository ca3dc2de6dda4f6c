/*
 * Checks how the game's language is chosen, changed and announced, and how texts and scene objects
 * follow it. The current language is state shared through GameLanguageManager's static functions,
 * so a test that reads or sets it builds a TestWorld first and counts on Chinese as the starting
 * point. A change made there reaches the object switcher through the change notice, while a
 * MultiLanguageText looks the language up when it is asked for its text. The last tests cover the
 * shipped notice texts and the content check that reports gaps in them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "language/GameLanguageManager.h"
#include "language/LanguageTypes.h"
#include "language/MLT_Appliers.h"
#include "platform/core/Template.h"
#include "platform/device/DeviceInfo.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {

using L = GameLanguageManager::SupportedLanguage;

// Filled by position, so the texts must keep the order of the fields in MultiLanguageText. Every
// language has a different text, which makes a swapped pair show up in the test below.
MultiLanguageText Sample() { return {"你好", "Hello", "Olá", "Hola", "Bonjour", "こんにちは", "안녕하세요", "Hallo"}; }

TEST(MultiLanguageText, TextFollowsTheCurrentLanguage) {
    // The final case casts 42, which matches none of the languages before it, and expects the
    // English text as the fallback.
    struct Case {
        L language;
        const char* text;
    } cases[] = {{L::Chinese, "你好"},    {L::English, "Hello"},      {L::Portuguese, "Olá"}, {L::Spanish, "Hola"},
                 {L::French, "Bonjour"}, {L::Japanese, "こんにちは"}, {L::Korean, "안녕하세요"}, {L::German, "Hallo"},
                 {static_cast<L>(42), "Hello"}};
    testing::TestWorld world;
    MultiLanguageText t = Sample();
    for (const auto& c : cases) {
        GameLanguageManager::SetCurrentLanguage(c.language);
        EXPECT_EQ(t.Text(), c.text) << static_cast<int>(c.language);
    }
    GameLanguageManager::SetCurrentLanguage(L::English);
    t.English.clear();
    EXPECT_EQ(t.Text(), "");  // an empty English stays empty, no fallback
}

TEST(GameLanguageManager, ChineseOnEveryDeviceUntilChosen) {
    for (const char* system : {"ChineseSimplified", "ChineseTraditional", "Chinese", "English", "Japanese"}) {
        // A new world for each device language, so that nothing carries over from the pass before.
        // The device facts are set before the language is first read; otherwise the check would
        // not show that they are ignored.
        testing::TestWorld world;
        platform::DeviceFacts f;
        f.systemLanguage = system;
        platform::DeviceInfo::Current().Set(f);
        EXPECT_EQ(GameLanguageManager::CurrentLanguage(), L::Chinese) << system;
    }
}

TEST(GameLanguageManager, AChangePublishesOnceAndTheSameLanguageNever) {
    testing::TestWorld world;
    int notices = 0;
    GameLanguageManager::OnLanguageChange().Subscribe([&](platform::rx::Unit) { ++notices; }).AddTo(
        world.Create("Listener").AddComponent<platform::Component>());
    EXPECT_EQ(GameLanguageManager::CurrentLanguage(), L::Chinese);
    // Chinese is current here only as the default. Choosing it explicitly is still no change, so
    // no notice may go out.
    GameLanguageManager::SetCurrentLanguage(L::Chinese);
    EXPECT_EQ(notices, 0);
    GameLanguageManager::SetCurrentLanguage(L::French);
    GameLanguageManager::SetCurrentLanguage(L::French);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(GameLanguageManager::CurrentLanguage(), L::French);
}

TEST(GameLanguageManager, CodesRoundTripAndUnknownOnesAreRefused) {
    for (const auto& c : GameLanguageManager::Choices()) {
        EXPECT_EQ(GameLanguageManager::FromCode(c.code), c.language);
        EXPECT_EQ(GameLanguageManager::Code(c.language), c.code);
    }
    EXPECT_EQ(GameLanguageManager::Choices().size(), 8u);
    EXPECT_EQ(GameLanguageManager::FromCode("EN"), L::English);
    // An unknown or empty code yields no value instead of a default language, so callers have to
    // handle the empty case themselves.
    EXPECT_FALSE(GameLanguageManager::FromCode("xx").has_value());
    EXPECT_FALSE(GameLanguageManager::FromCode("").has_value());
}

struct SwitcherTest : ::testing::Test {
    testing::TestWorld world;
    platform::SceneObject* objects[8] = {};
    // Builds the switcher under an inactive root, because its fields must be set before it comes
    // to life. Without German its field stays null and the switcher does not know the eighth
    // object, so that one is turned off by hand.
    MLT_ObjectSwitcher* Make(bool withGerman) {
        auto& root = world.Create("Flags");
        const char* names[] = {"CN", "EN", "PT", "ES", "FR", "JA", "KO", "DE"};
        for (int i = 0; i < 8; ++i) objects[i] = &world.Create(names[i], &root);
        root.SetActive(false);
        auto& s = root.AddComponent<MLT_ObjectSwitcher>();
        s.CN = objects[0];
        s.EN = objects[1];
        s.Portuguese = objects[2];
        s.Spanish = objects[3];
        s.French = objects[4];
        s.Japanese = objects[5];
        s.Korean = objects[6];
        if (withGerman) s.German = objects[7];
        else objects[7]->SetActive(false);
        root.SetActive(true);  // created now, with its fields set
        return &s;
    }
    // One digit per object in the order of names, CN first and DE last. Korean is at index 6, so
    // it alone being on reads "00000010".
    std::string Active() const {
        std::string s;
        for (auto* o : objects) s += o->ActiveSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(SwitcherTest, OnlyTheCurrentLanguagesObjectIsOnAndItFollowsChanges) {
    Make(false);
    EXPECT_EQ(Active(), "10000000");
    GameLanguageManager::SetCurrentLanguage(L::Korean);
    EXPECT_EQ(Active(), "00000010");
    // No object for German: all eight end inactive.
    GameLanguageManager::SetCurrentLanguage(L::German);
    EXPECT_EQ(Active(), "00000000");
}

TEST_F(SwitcherTest, ADestroyedSwitcherNoLongerListens) {
    MLT_ObjectSwitcher* s = Make(true);
    s->Destroy();  // the switcher goes, its objects stay
    world.Step();
    GameLanguageManager::SetCurrentLanguage(L::English);
    // Unchanged from the Chinese start. A switcher still listening would have moved the mark to
    // the second place, "01000000".
    EXPECT_EQ(Active(), "10000000");
    objects[0]->Parent()->Destroy();
    world.Step();
    GameLanguageManager::SetCurrentLanguage(L::Korean);  // must not touch freed objects (ASan)
    EXPECT_EQ(platform::World::Current().Find("Flags"), nullptr);
}

TEST(MLT_Asset, ShippedTextsLoadAndAreCompleteInEveryLanguage) {
    testing::TestWorld world;
    RegisterLanguageTypes(platform::TypeRegistry::Global());
    for (const char* key : {"texts/notices/level_locked", "texts/notices/park_closed", "texts/notices/festival_closed"}) {
        auto asset = platform::LoadSettingsAsset<MLT_Asset>(key);
        ASSERT_TRUE(asset.ok()) << asset.error();
        const MultiLanguageText& t = (*asset)->MLT;
        // Goes through all eight fields directly and not through Text(), whose fallback could hide
        // a gap.
        for (const std::string* s : {&t.中文, &t.English, &t.葡语, &t.西语, &t.法语, &t.日语, &t.韩语, &t.德语})
            EXPECT_FALSE(s->empty()) << key;
    }
    auto locked = platform::LoadSettingsAsset<MLT_Asset>("texts/notices/level_locked");
    // No language has been chosen in this world, so the Chinese default decides which text comes
    // back.
    EXPECT_EQ((*locked)->MLT.Text(), "关卡尚未解锁");
}

TEST(MLT_Asset, ContentCheckNamesAMissingLanguage) {
    platform::TypeRegistry& reg = platform::TypeRegistry::Global();
    RegisterLanguageTypes(reg);
    // The two gaps differ: 西语 is present but empty, while 德语 is left out altogether. Both must
    // give the same kind of message, each naming its field.
    auto doc = nlohmann::json::parse(R"({"format": "pelomir-asset/1", "type": "MLT_Asset", "fields": {"MLT":
        {"中文": "好", "English": "Good", "葡语": "Bom", "西语": "", "法语": "Bien", "日语": "良い", "韩语": "좋아"}}})");
    std::vector<std::string> problems;
    for (auto& check : *reg.FindContentChecks("pelomir-asset/1"))
        for (auto& p : check("texts/x", doc)) problems.push_back(p);
    EXPECT_EQ(problems, (std::vector<std::string>{"texts/x.json: fields/MLT: 西语: text missing",
                                                  "texts/x.json: fields/MLT: 德语: text missing"}));
}

}  // namespace
}  // namespace pelomir
