/*
 * Registers the game's asset, record and component types under their authored field names, and
 * checks the level catalogue while it is still raw JSON. RegisterGameTypes adds one content check
 * that picks its work by the document's type: a GameSetting has its template lists, level lists
 * and notices checked, and a LevelInfo is looked up in the catalogue. The checks read related
 * documents through the current Content and collect their findings as texts, where an empty list
 * means nothing was found. They mostly carry on after a finding, so one run can report several
 * problems.
 */
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <set>

#include "game/GameSetting.h"
#include "game/MainSceneController.h"
#include "game/Screens.h"
#include "platform/core/Template.h"

namespace pelomir {

using namespace platform;

namespace {
using Problems = std::vector<std::string>;

// "levels/level_007" -> 7; -1 for any other key.
int LevelNumber(const std::string& key) {
    // The key must be exactly 16 characters, 13 of prefix and three digits, so the result stays
    // within 0 to 999. "levels/level_012" builds up 0, 1, 12; "levels/level_12" and
    // "levels/level_1000" already fail on their length.
    constexpr std::string_view prefix = "levels/level_";
    if (key.size() != prefix.size() + 3 || key.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        n = n * 10 + (key[i] - '0');
    }
    return n;
}

// A reference may be a bare string or an object such as {"asset": "levels/level_007"}. Every other
// shape gives an empty string, which the list checks report as a missing key.
std::string KeyOf(const Json& entry) {
    if (entry.is_string()) return entry.get<std::string>();
    if (entry.is_object() && entry.contains("asset") && entry["asset"].is_string()) return entry["asset"].get<std::string>();
    return {};
}

// A missing field, or one that is not an array, yields the shared empty array, so callers can loop
// over it or take its size without testing first. Otherwise the result points into doc, which must
// outlive it.
const Json& FieldOf(const Json& doc, const char* name) {
    static const Json none = Json::array();
    if (!doc.contains("fields") || !doc["fields"].is_object()) return none;
    auto& f = doc["fields"];
    return f.contains(name) && f[name].is_array() ? f[name] : none;
}

// Template keys of a list field resolve to templates.
void CheckTemplates(const Json& list, const std::string& where, Problems& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::string k = KeyOf(list[i]);
        if (k.empty())
            out.push_back(where + "/" + std::to_string(i) + ": expected a template key");
        else if (!Content::Current().Exists(k))
            out.push_back(where + "/" + std::to_string(i) + ": template '" + k + "' not found under content/");
    }
}

// One list of LevelInfo references: each resolves to a LevelInfo whose templates exist,
// and no level is listed twice.
void CheckLevelList(const Json& list, const std::string& where, Problems& out, std::vector<std::string>* keys) {
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = where + "/" + std::to_string(i);
        std::string k = KeyOf(list[i]);
        if (k.empty()) {
            out.push_back(at + ": expected a level asset {\"asset\": \"levels/level_NNN\"}");
            continue;
        }
        // A repeated key is reported but still goes through the remaining checks.
        if (!seen.insert(k).second) out.push_back(at + ": '" + k + "' is listed twice");
        // Collected before the file is looked up, so the caller's order check also covers levels
        // whose file is missing.
        if (keys) keys->push_back(k);
        // An absent file is turned into a failed result, so that it and a file that does not load
        // share one report below.
        auto doc = Content::Current().Exists(k) ? Content::Current().LoadJson(k) : Result<std::shared_ptr<const Json>>(Fail(""));
        if (!doc) {
            out.push_back(at + ": level '" + k + "' not found under content/");
            continue;
        }
        if ((*doc)->value("type", "") != "LevelInfo") {
            out.push_back(at + ": '" + k + "' is not a LevelInfo");
            continue;
        }
        const Json& game = FieldOf(**doc, "GameAssetsRefernces");
        // Only the game templates are required. An absent or empty AdditionUiAssetsReferences
        // passes, because CheckTemplates has nothing to loop over.
        if (game.empty()) out.push_back(at + ": level '" + k + "' names no game template (GameAssetsRefernces)");
        CheckTemplates(game, k + ".json: fields/GameAssetsRefernces", out);
        CheckTemplates(FieldOf(**doc, "AdditionUiAssetsReferences"), k + ".json: fields/AdditionUiAssetsReferences", out);
    }
}

Problems CheckCatalogue(const std::string& key, const Json& doc) {
    Problems out;
    std::string file = key + ".json: fields/";
    for (const char* list : {"LevelSelectionUiReferences", "InGameUiReferences", "HangupUiReferences",
                             "FestivalLevelSelectionUiReferences"})
        CheckTemplates(FieldOf(doc, list), file + list, out);

    const Json& levels = FieldOf(doc, "LevelInfos");
    std::vector<std::string> keys;
    CheckLevelList(levels, file + "LevelInfos", out, &keys);
    // Starts below the lowest possible number, so a catalogue may begin with level_000.
    int previous = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = file + "LevelInfos/" + std::to_string(i);
        int n = LevelNumber(keys[i]);
        if (n < 0) {
            out.push_back(at + ": main-line levels are levels/level_NNN, got '" + keys[i] + "'");
            continue;
        }
        if (n <= previous)
            out.push_back(at + ": '" + keys[i] + "' is out of number order (the catalogue is sorted by level number)");
        // Keeps the highest number so far rather than the last one. For levels 1, 5, 3, 4 both 3
        // and 4 are reported, since each is compared with 5.
        previous = std::max(previous, n);
        auto& content = Content::Current();
        // The solution script and the notes are required of main-line levels only; both are looked
        // up beside the level under the same key.
        if (!content.Exists(keys[i] + ".solution")) out.push_back(at + ": '" + keys[i] + "' has no solution script (" + keys[i] + ".solution.json)");
        if (!content.Exists(keys[i], ".notes.md")) out.push_back(at + ": '" + keys[i] + "' has no notes (" + keys[i] + ".notes.md)");
        // A special level (every tenth position) can be passed over without playing it,
        // so nothing the rest of the game needs may hang on it.
        if ((i + 1) % 10 == 0 && content.Exists(keys[i])) {
            // The loop counts from 0, so index 9 is position 10 and the slots looked at are 9, 19,
            // 29 and so on. An absent HasElement counts as false. A level that fails to load is
            // passed over here because CheckLevelList has already reported it.
            if (auto d = content.LoadJson(keys[i]); d && (*d)->contains("fields") && (**d)["fields"].value("HasElement", false))
                out.push_back(at + ": '" + keys[i] + "' sits in a special slot (position " + std::to_string(i + 1) +
                              ") and must not unlock a park element (HasElement): players may skip it");
        }
    }

    // Festival levels, like the extra levels below, get the list check alone: their keys need no
    // level number or order, so no key list is collected.
    CheckLevelList(FieldOf(doc, "FestivalLevelInfos"), file + "FestivalLevelInfos", out, nullptr);
    const Json& trunks = FieldOf(doc, "ExtraLevelInfos");
    for (size_t t = 0; t < trunks.size(); ++t) {
        // A trunk without levelInfos counts as one with no levels and is accepted. Each trunk is
        // checked by its own call, so duplicates are found within a trunk but not across two of
        // them.
        const Json& infos = trunks[t].is_object() && trunks[t].contains("levelInfos") ? trunks[t]["levelInfos"] : Json::array();
        CheckLevelList(infos, file + "ExtraLevelInfos/" + std::to_string(t) + "/levelInfos", out, nullptr);
    }
    // The highest notice index named here is 4, hence five entries. A missing list has size 0 and
    // is reported too.
    if (FieldOf(doc, "MessageAssets").size() < 5)
        out.push_back(file + "MessageAssets: needs at least 5 notices (0 level locked, 1 park closed, 4 festival closed)");
    return out;
}

// A main-line level file that the catalogue does not list would never be played.
Problems CheckListed(const std::string& key) {
    // Festival or extra levels with other key forms give -1 and are not expected in the main line.
    if (LevelNumber(key) < 0) return {};
    auto setting = Content::Current().Exists(GAME_SETTING_KEY) ? Content::Current().LoadJson(GAME_SETTING_KEY)
                                                               : Result<std::shared_ptr<const Json>>(Fail(""));
    // Without a readable catalogue no level can be listed, so this is a finding for the level
    // rather than a silent pass.
    if (!setting) return {key + ".json: (document): no GameSetting catalogue lists this level"};
    for (const Json& e : FieldOf(**setting, "LevelInfos"))
        if (KeyOf(e) == key) return {};
    return {key + ".json: (document): not listed in GameSetting's LevelInfos (add it in number order)"};
}
}  // namespace

void RegisterGameTypes(TypeRegistry& reg) {
    // Remembers which registries already have the check, so registering twice on the same one does
    // not report every problem twice.
    static std::set<const TypeRegistry*> checked;
    if (checked.insert(&reg).second)
        reg.AddContentCheck("pelomir-asset/1", [](const std::string& key, const Json& doc) -> Problems {
            // A document that is not an object, or has no type, gets an empty type and passes
            // without findings.
            std::string type = doc.is_object() ? doc.value("type", "") : "";
            if (type == "GameSetting") return CheckCatalogue(key, doc);
            if (type == "LevelInfo") return CheckListed(key);
            return {};
        });
    // The quoted names are the keys in the authored JSON, and the checks above read several of
    // them by the same spelling. Renaming one means changing the content files and those checks
    // with it.
    reg.AddAsset<LevelInfo>("LevelInfo", {
        Field("GameAssetsRefernces", &LevelInfo::GameAssetsRefernces),
        Field("AdditionUiAssetsReferences", &LevelInfo::AdditionUiAssetsReferences),
        Field("ReplaceOriginalUi", &LevelInfo::ReplaceOriginalUi),
        Field("InGameDescription", &LevelInfo::InGameDescription),
        Field("SubTipMessage", &LevelInfo::SubTipMessage),
        Field("TipMessage", &LevelInfo::TipMessage),
        Field("LevelClearMessage", &LevelInfo::LevelClearMessage),
        Field("HasElement", &LevelInfo::HasElement),
        Field("IQ", &LevelInfo::IQ),
    });
    reg.AddRecord<ExtraLevelInfos>("ExtraLevelInfos", {Field("levelInfos", &ExtraLevelInfos::levelInfos)});
    reg.AddAsset<GameSetting>("GameSetting", {
        Field("LevelSelectionUiReferences", &GameSetting::LevelSelectionUiReferences),
        Field("InGameUiReferences", &GameSetting::InGameUiReferences),
        Field("HangupUiReferences", &GameSetting::HangupUiReferences),
        Field("FestivalLevelSelectionUiReferences", &GameSetting::FestivalLevelSelectionUiReferences),
        Field("LevelInfos", &GameSetting::LevelInfos),
        Field("MessageAssets", &GameSetting::MessageAssets),
        Field("ExtraLevelInfos", &GameSetting::ExtraLevelInfos),
        Field("FestivalLevelInfos", &GameSetting::FestivalLevelInfos),
        Field("hangUpSetting", &GameSetting::hangUpSetting),
    });
    reg.AddComponent<MainSceneController>("MainSceneController", {
        Field("BannerRect", &MainSceneController::BannerRect),
        Field("FeedRect", &MainSceneController::FeedRect),
        Field("UiCam", &MainSceneController::UiCam),
        Field("UiCanvas", &MainSceneController::UiCanvas),
        Field("GameCanvas", &MainSceneController::GameCanvas),
        Field("MaskImage", &MainSceneController::MaskImage),
    });
    reg.AddComponent<SplashScreen>("SplashScreen", {});
    reg.AddComponent<LoadingScreen>("LoadingScreen", {});
}

}  // namespace pelomir
