/*
 * Binds each command-line option to a field of opt and lets CLI11 parse argv into them, so a field
 * whose option is absent keeps the value it came with, such as 60 frames from the struct's
 * default.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

namespace pelomir::app {

std::optional<int> ParseOptions(int argc, char** argv, const std::vector<std::string>& languageCodes, Options& opt) {
    CLI::App cli{"pelomir - a trick-puzzle game"};
    cli.add_flag("--headless", opt.headless, "Run without a window or sound card, stepping a fixed 1/60 s");
    cli.add_option("--frames", opt.frames, "Frames to run headless before exiting")->check(CLI::NonNegativeNumber);
    cli.add_option("--template", opt.templateKey, "Instantiate this template key (e.g. templates/examples/ui_gallery)");
    cli.add_option("--data-dir", opt.dataDir, "Folder for the save file and preferences (default $XDG_DATA_HOME/pelomir)");
    cli.add_option("--screenshot", opt.screenshot, "Write the last frame to this PNG (software renderer when headless)");
    cli.add_flag("--software", opt.software, "Use the software renderer in the window too");
    cli.add_option("--script", opt.script, "Play an input script (content key, or a .json file): its template, its steps");
    cli.add_option("--level", opt.level, "Enter one level of the catalogue at once (e.g. level_001), through the game's own flow");
    cli.add_flag("--solve", opt.solve, "With --level: play the level's solution script (one PASS/FAIL line, exit 2 on FAIL)");
    cli.add_option("--export-profile", opt.exportProfile, "Write the player's profile (with --data-dir) to this JSON file and exit");
    cli.add_option("--import-profile", opt.importProfile, "Check and load a profile JSON file into the save (with --data-dir) and exit");
    cli.add_option("--seed", opt.seed, "Seed of the game's random source");
    cli.add_option("--log-level", opt.logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    // The check tests the value without rewriting it: if the list holds "en", then "EN" passes too
    // and is stored as "EN".
    cli.add_option("--language", opt.language, "Language of the texts: zh (default), en, pt, es, fr, ja, ko, de")
        ->check(CLI::IsMember(languageCodes, CLI::ignore_case));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error and gives the status, which is 0 after --help. The
        // result is therefore to be tested for being set, not for being nonzero: 0 still means
        // stop.
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace pelomir::app
