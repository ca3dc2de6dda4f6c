/*
 * Checks that the applier components put the right translation into the label on the same object,
 * when they come to life and after each language change. Each test builds its objects in a fresh
 * TestWorld, either by hand or from template JSON, and reads the result from the label.
 */
#include <gtest/gtest.h>

#include "language/GameLanguageManager.h"
#include "language/LanguageTypes.h"
#include "language/MLT_TextAppliers.h"
#include "platform/core/Template.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

#include <nlohmann/json.hpp>
#include "testing/TestWorld.h"

namespace pelomir {
namespace {

using L = GameLanguageManager::SupportedLanguage;

struct ApplierTest : ::testing::Test {
    testing::TestWorld world;
    MultiLanguageText inlineText{"内联", "Inline", "Em linha", "En línea", "En ligne", "インライン", "인라인", "Eingebettet"};

    // Adds label and applier while the object is inactive and activates it last, so that the
    // applier first runs with its texts in place. The inline text is set even when an asset is
    // given, which lets a test see which of the two is used.
    template <class Applier, class Label>
    Label& Make(const char* name, std::shared_ptr<MLT_Asset> asset = nullptr) {
        auto& o = world.Create(name);
        o.SetActive(false);
        auto& label = o.AddComponent<Label>();
        auto& a = o.AddComponent<Applier>();
        a.MLT = inlineText;
        a.MLT_Asset = std::move(asset);
        o.SetActive(true);
        return label;
    }
};

TEST_F(ApplierTest, EveryLiveApplierFollowsALanguageChange) {
    auto asset = std::make_shared<MLT_Asset>();
    asset->MLT = {"资源", "Asset", "Recurso", "Recurso", "Ressource", "アセット", "에셋", "Asset-DE"};
    auto& plain = Make<MLT_TextApplier, platform::Text>("Plain");
    auto& rich = Make<MLT_RichTextApplier, platform::RichText>("Rich", asset);
    EXPECT_EQ(plain.GetText(), "内联");
    EXPECT_EQ(rich.GetText(), "资源");  // the asset wins over the inline text
    struct Case {
        L language;
        const char* plain;
        const char* rich;
    } cases[] = {{L::English, "Inline", "Asset"}, {L::Japanese, "インライン", "アセット"}, {L::German, "Eingebettet", "Asset-DE"},
                 {L::Chinese, "内联", "资源"}};
    for (const auto& c : cases) {
        GameLanguageManager::SetCurrentLanguage(c.language);
        EXPECT_EQ(plain.GetText(), c.plain);
        EXPECT_EQ(rich.GetText(), c.rich);
    }
}

TEST_F(ApplierTest, ADestroyedApplierStopsListening) {
    auto& label = Make<MLT_TextApplier, platform::Text>("Gone");
    // The Ref is taken while the label is alive; after the step the label reference is dangling
    // and only the Ref may be asked.
    platform::Ref<platform::SceneObject> o = &label.Owner();
    o->Destroy();
    world.Step();
    GameLanguageManager::SetCurrentLanguage(L::French);  // must not reach the freed label
    EXPECT_TRUE(o.IsDestroyed());
}

TEST_F(ApplierTest, ATemplateWithAnAssetTextShowsItInTheChosenLanguage) {
    // The template names its components by type, so the types must be registered before it is
    // instantiated.
    RegisterLanguageTypes(platform::TypeRegistry::Global());
    platform::RegisterCoreTypes(platform::TypeRegistry::Global());
    platform::RegisterUiTypes(platform::TypeRegistry::Global());
    // Chosen before the object exists, so the right text must come from the applier's start and
    // not from a change notice.
    GameLanguageManager::SetCurrentLanguage(L::Spanish);
    auto made = platform::InstantiateJson(nlohmann::json::parse(R"({
        "format": "pelomir-template/1",
        "root": {"name": "Notice", "components": [
            {"type": "Text"},
            {"type": "MLT_TextApplier", "fields": {"MLT_Asset": {"asset": "texts/notices/level_locked"}}}]}})"),
        "test", nullptr);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ((*made)->GetComponent<platform::Text>()->GetText(), "Este nivel aún no está desbloqueado");
}

}  // namespace
}  // namespace pelomir
