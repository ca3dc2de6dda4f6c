#pragma once
// The game's command line. Read in a unit of its own: the parser is a large template
// library that the rest of main need not compile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelomir::app {

struct Options {
    bool headless = false;
    int frames = 60;
    std::string templateKey;
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::string logLevel = "info";
    std::string language;
    std::string screenshot;
    bool software = false;
    std::string script;
    std::string level;
    bool solve = false;
    std::string exportProfile;
    std::string importProfile;
};

// Reads argv into `opt`; `languageCodes` are the codes --language takes. Empty to go
// on; otherwise the exit code (after --help, or a bad option explained on stderr).
std::optional<int> ParseOptions(int argc, char** argv, const std::vector<std::string>& languageCodes, Options& opt);

}  // namespace pelomir::app
