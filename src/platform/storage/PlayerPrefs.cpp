/*
 * Holds the preferences in a map that mirrors a JSON object on disk. Current creates and opens one
 * instance per Context; Open fills the map through Parse, which also serves as the check that
 * decides whether a generation is accepted. Lookups use the map alone, while a change updates the
 * map, writes the whole object and undoes the change in memory if the write reports failure.
 */
#include "platform/storage/PlayerPrefs.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolder.h"

namespace pelomir::platform::storage {
namespace {
struct PrefsState {
    std::unique_ptr<PlayerPrefs> prefs;
};
}  // namespace

PlayerPrefs::PlayerPrefs(std::filesystem::path file) : file_(std::move(file)) {}

PlayerPrefs& PlayerPrefs::Current() {
    auto& s = Context::Current().Service<PrefsState>();
    if (!s.prefs) {
        // The path is fixed here, so a later DataFolder::Set does not move preferences that are
        // already open.
        s.prefs = std::make_unique<PlayerPrefs>(DataFolder::Get() / "prefs.json");
        s.prefs->Open();
    }
    return *s.prefs;
}

Result<std::map<std::string, int, std::less<>>> PlayerPrefs::Parse(std::string_view text) {
    auto j = ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) return Fail("not a JSON object");
    std::map<std::string, int, std::less<>> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        bool fits = (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                     v.get<int64_t>() <= std::numeric_limits<int>::max()) ||
                    (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()));
        // One unfit value, such as 1.5 or a text, refuses the whole file, so Open goes on to the
        // backup rather than loading part of the keys.
        if (!fits) return Fail("value of \"" + it.key() + "\" is not a 32-bit integer");
        out.emplace(it.key(), v.get<int>());
    }
    return out;
}

ReadOutcome PlayerPrefs::Open() {
    values_.clear();
    ReadOutcome r = file_.Read([&](std::string_view bytes) -> Result<void> {
        auto parsed = Parse(bytes);
        if (!parsed) return parsed.failure();
        values_ = std::move(*parsed);
        return {};
    });
    for (const auto& p : r.problems) LogError("storage", "player preferences: {}", p);
    for (const auto& k : r.keptAside) LogError("storage", "damaged player preferences kept as {}", k.string());
    return r;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

Result<void> PlayerPrefs::Write() {
    // Made an object explicitly, since a default json value is null: after the last key is
    // deleted, Parse would refuse the text "null" at the next Open.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    return file_.Write(DumpJson(j, 1) + "\n");
}

Result<void> PlayerPrefs::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return {};
    int* slot = &values_[std::string(key)];
    // Must come before the assignment below, because for an existing key it->second and *slot are
    // the same int. Inserting into a map leaves its iterators valid, so the test against end()
    // still tells whether the key is new.
    int previous = it != values_.end() ? it->second : 0;
    bool existed = it != values_.end();
    *slot = value;
    auto r = Write();
    if (!r) {
        // Keep memory as the disk has it, so a retry is a real retry.
        if (existed) *slot = previous; else values_.erase(std::string(key));
        LogError("storage", "player preferences not saved: {}", r.error());
    }
    return r;
}

Result<void> PlayerPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    int previous = it->second;
    // Copied because erase destroys the node, and a failed write needs the key to put the entry
    // back.
    std::string k = it->first;
    values_.erase(it);
    auto r = Write();
    if (!r) values_.emplace(k, previous);
    return r;
}

}  // namespace pelomir::platform::storage
