#pragma once
// The folder of the player's data for this run: the app sets it (from --data-dir or the
// default $XDG_DATA_HOME/pelomir) before anything is loaded; tests point it at a temp dir.
#include <filesystem>

namespace pelomir::platform::storage {

class DataFolder {
public:
    // The folder in the current Context; DefaultDataDir() until Set() is called.
    static std::filesystem::path Get();
    static void Set(std::filesystem::path folder);
};

}  // namespace pelomir::platform::storage
