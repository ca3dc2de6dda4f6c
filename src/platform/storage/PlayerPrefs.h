#pragma once
// Player preferences: one integer per text key, in prefs.json beside the save file.
// Every change is written at once as a new generation (temp, fsync, rename, .bak kept),
// so a marker set once stays set after a crash.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/storage/GenerationFile.h"

namespace pelomir::platform::storage {

class PlayerPrefs {
public:
    explicit PlayerPrefs(std::filesystem::path file);

    // The preferences of the current Context, opened from DataFolder on first use.
    static PlayerPrefs& Current();

    // Reads the newest readable generation; damaged files are moved aside and logged.
    ReadOutcome Open();

    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    int GetInt(std::string_view key, int defaultValue = 0) const;
    Result<void> SetInt(std::string_view key, int value);
    Result<void> DeleteKey(std::string_view key);

    static Result<std::map<std::string, int, std::less<>>> Parse(std::string_view text);

private:
    Result<void> Write();

    GenerationFile file_;
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace pelomir::platform::storage
