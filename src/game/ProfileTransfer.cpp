/*
 * Turns saved values into one JSON text and back. Export reads the save store key by key, filling
 * in defaults, and adds an IQ sum and one object for each entry of SECTIONS. Import goes through
 * the text in order, collects the accepted values as key and text pairs, and hands them to the
 * save store only after the last check has passed. Both directions share the same key names and
 * prefixes, so a change to one needs the matching change in the other.
 */
#include "game/ProfileTransfer.h"

#include <chrono>
#include <limits>

#include "game/GameManager.h"
#include "platform/core/JsonText.h"
#include "platform/core/Template.h"
#include "save/SaveValue.h"

namespace pelomir {

using Json = nlohmann::json;
using GM = GameManager;

namespace {
// One optional top-level member of the profile and the key prefixes allowed in it. Export picks
// keys by these prefixes and import refuses others, so a "save_sf_" key under "park" fails the
// import.
struct Section {
    const char* name;
    std::vector<const char*> prefixes;
};
// Saved values of the park and the festival travel as they are stored; their owners
// read them back.
const Section SECTIONS[] = {{"park", {"save_hangup_", "save_havenewdress"}}, {"festival", {"save_sf_"}}};

// Import requires each of these keys. One added here also needs a case in CheckProfileValue and a
// line in ExportProfile, or exported profiles will not import again.
const char* PROFILE_KEYS[] = {GM::LAST_LEVEL_TITLE,   GM::LEVEL_DATA_TITLE,   GM::SP_LEVEL_DATA_TITLE,
                              GM::KEY_COUNT_TITLE,    GM::SIGNUP_DATE_TITLE,  GM::SIGNUP_COUNT_TITLE,
                              GM::TREASURE_COUNTER_TITLE};

bool HasPrefix(const std::string& key, const Section& s) {
    for (const char* p : s.prefixes)
        if (key.rfind(p, 0) == 0) return true;
    return false;
}

// Accepts JSON integers only: 3.0 and "3" are refused. The number is read as 64 bits before the
// comparison, so 2147483648 is seen as too large instead of wrapping to a negative value.
bool IsInt32(const Json& v, int64_t lo = std::numeric_limits<int32_t>::min(), int64_t hi = std::numeric_limits<int32_t>::max()) {
    if (!v.is_number_integer()) return false;
    int64_t n = v.get<int64_t>();
    return n >= lo && n <= hi;
}

// Adds up the IQ of the cleared levels. With states {2, 1, 2} and IQs 5, 7 and 9 the sum is 14.
// States beyond the settings' list and empty entries add nothing, and without the settings asset
// the result is 0.
int IqOf(const std::vector<int32_t>& levels) {
    auto gs = platform::LoadSettingsAsset<GameSetting>(GAME_SETTING_KEY);
    if (!gs) return 0;
    int iq = 0;
    for (size_t i = 0; i < levels.size() && i < (*gs)->LevelInfos.size(); ++i)
        if (levels[i] >= GM::CLEARED && (*gs)->LevelInfos[i]) iq += (*gs)->LevelInfos[i]->IQ;
    return iq;
}

// Why a profile value is not acceptable, or empty.
std::string CheckProfileValue(const std::string& key, const Json& v) {
    // The texts returned here finish the sentence "expected ..." in ImportProfile's message.
    if (key == GM::LAST_LEVEL_TITLE) return IsInt32(v, -1) ? "" : "a level index (-1 or more)";
    if (key == GM::KEY_COUNT_TITLE) return IsInt32(v) ? "" : "a whole number";
    if (key == GM::SIGNUP_COUNT_TITLE) return IsInt32(v, 0, 7) ? "" : "a whole number from 0 to 7";
    if (key == GM::TREASURE_COUNTER_TITLE) return IsInt32(v, 0) ? "" : "a whole number, 0 or more";
    if (key == GM::LEVEL_DATA_TITLE) {
        if (!v.is_array()) return "a list of level states";
        for (auto& e : v)
            if (!IsInt32(e, 0, 2)) return "a list of level states (0 locked, 1 open, 2 cleared)";
        return "";
    }
    if (key == GM::SP_LEVEL_DATA_TITLE) {
        if (!v.is_array()) return "a list of true/false";
        for (auto& e : v)
            if (!e.is_boolean()) return "a list of true/false";
        return "";
    }
    if (key == GM::SIGNUP_DATE_TITLE) {
        if (v.is_null()) return "";
        if (!v.is_string()) return "a date-time text or null";
        // The conversion is tried only for its exception; import stores the text as it was given,
        // not the parsed date.
        try {
            (void)v.get<SaveDateTime>();
        } catch (const std::exception&) {
            return "a date-time text such as 2026-01-02T03:04:05.000Z";
        }
        return "";
    }
    // ImportProfile compares against this exact text to find unknown keys, so the two must change
    // together.
    return "not a profile value";
}

// Accepts 1 to 64 characters of printable ASCII without spaces. Bytes of other scripts are 0x80 or
// more in UTF-8 and so are refused.
bool SafeKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (unsigned char c : key)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}
}  // namespace

Result<std::string> ExportProfile() {
    try {
        Json out = Json::object();
        out["format"] = PROFILE_FORMAT;
        out["version"] = PROFILE_VERSION;
        Json profile = Json::object();
        // A value never saved is exported as its default, since import fails on a missing key.
        profile[GM::LAST_LEVEL_TITLE] = SaveHandler::GetSystemData<int32_t>(GM::LAST_LEVEL_TITLE, -1);
        auto levels = SaveHandler::GetSystemData<std::vector<int32_t>>(GM::LEVEL_DATA_TITLE, {});
        profile[GM::LEVEL_DATA_TITLE] = levels;
        profile[GM::SP_LEVEL_DATA_TITLE] = SaveHandler::GetSystemData<std::vector<bool>>(GM::SP_LEVEL_DATA_TITLE, {});
        profile[GM::KEY_COUNT_TITLE] = SaveHandler::GetSystemData<int32_t>(GM::KEY_COUNT_TITLE, 0);
        // null: never signed in.
        if (auto date = SaveHandler::GetSystemJson(GM::SIGNUP_DATE_TITLE))
            profile[GM::SIGNUP_DATE_TITLE] = platform::ParseJson(*date);
        else
            profile[GM::SIGNUP_DATE_TITLE] = nullptr;
        profile[GM::SIGNUP_COUNT_TITLE] = SaveHandler::GetSystemData<int32_t>(GM::SIGNUP_COUNT_TITLE, 0);
        profile[GM::TREASURE_COUNTER_TITLE] = SaveHandler::GetSystemData<int32_t>(GM::TREASURE_COUNTER_TITLE, 0);
        out["profile"] = profile;
        // Derived, for reading; import ignores it.
        out["IQ"] = IqOf(levels);
        for (const Section& s : SECTIONS) {
            Json part = Json::object();
            // Values are parsed before they are added, so they appear as nested JSON and not as
            // quoted text.
            for (const auto& key : SaveHandler::SystemDataKeys())
                if (HasPrefix(key, s))
                    if (auto text = SaveHandler::GetSystemJson(key)) part[key] = platform::ParseJson(*text);
            // Added even when empty, so an export names both sections.
            out[s.name] = part;
        }
        return platform::DumpJson(out, 2) + "\n";
    } catch (const std::exception& e) {
        return Fail(std::string("profile export: ") + e.what());
    }
}

Result<void> ImportProfile(const std::string& jsonText) {
    Json in = platform::ParseJsonOrDiscarded(jsonText);
    if (in.is_discarded() || !in.is_object()) return Fail("profile import: not a JSON object");
    // contains() comes first because [] on a JSON object that isn't const would insert a null
    // member.
    if (!in.contains("format") || in["format"] != PROFILE_FORMAT)
        return Fail(std::string("profile import: not a profile (\"format\" must be \"") + PROFILE_FORMAT + "\")");
    if (!in.contains("version") || !IsInt32(in["version"], 1))
        return Fail("profile import: \"version\" must be a whole number, 1 or more");
    int version = in["version"].get<int>();
    // Older versions pass, from 1 up to PROFILE_VERSION.
    if (version > PROFILE_VERSION)
        return Fail("profile import: this profile was written by a newer version of the game (profile version " +
                    std::to_string(version) + "; this game reads up to " + std::to_string(PROFILE_VERSION) +
                    "). Update the game to import it.");
    for (auto& [k, v] : in.items())
        if (k != "format" && k != "version" && k != "profile" && k != "IQ" && k != "park" && k != "festival")
            return Fail("profile import: unknown member \"" + k + "\"");

    // Everything is checked before anything is written.
    std::vector<std::pair<std::string, std::string>> writes;
    if (!in.contains("profile") || !in["profile"].is_object()) return Fail("profile import: \"profile\" is missing");
    const Json& profile = in["profile"];
    for (const char* key : PROFILE_KEYS) {
        if (!profile.contains(key)) return Fail(std::string("profile import: profile/") + key + " is missing");
        if (auto why = CheckProfileValue(key, profile[key]); !why.empty())
            return Fail(std::string("profile import: profile/") + key + ": expected " + why);
        const Json& v = profile[key];
        // With no saved date there is nothing to replace, so null queues no write.
        if (v.is_null()) {
            // Never signed in: a date long past reads the same, and replaces one saved.
            if (SaveHandler::GetSystemJson(key)) writes.emplace_back(key, platform::DumpJson(Json("1970-01-01T00:00:00.000Z")));
            continue;
        }
        writes.emplace_back(key, platform::DumpJson(v));
    }
    // The loop above looked only at the required keys; this one catches extra members.
    for (auto& [k, v] : profile.items())
        if (CheckProfileValue(k, v) == "not a profile value") return Fail("profile import: profile/" + k + ": unknown value");
    for (const Section& s : SECTIONS) {
        // A section left out keeps its saved values. Within a section, too, saved keys the profile
        // doesn't mention stay, as import sets values and removes none.
        if (!in.contains(s.name)) continue;
        const Json& part = in[s.name];
        if (!part.is_object()) return Fail(std::string("profile import: \"") + s.name + "\" must be an object");
        for (auto& [k, v] : part.items()) {
            if (!SafeKey(k) || !HasPrefix(k, s))
                return Fail(std::string("profile import: ") + s.name + "/" + k + ": not a " + s.name + " value");
            writes.emplace_back(k, platform::DumpJson(v));
        }
    }
    try {
        // The values are all set first, and the single call after the loop applies them together.
        for (auto& [k, v] : writes) SaveHandler::SetSystemJson(k, v, false);
        SaveHandler::ApplyChangesToDatabase();
        // A failed write is noticed here by data still waiting to be written, not only by an
        // exception.
        if (SaveHandler::HasUnwrittenSystemData())
            return Fail("profile import: the save file could not be written (see the log); the file on disk is unchanged");
    } catch (const std::exception& e) {
        return Fail(std::string("profile import: ") + e.what());
    }
    return {};
}

}  // namespace pelomir
