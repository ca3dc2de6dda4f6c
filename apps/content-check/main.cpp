// Validates every JSON document under content/ and prints each problem as
// "file: json/path: message". Exit 1 on any problem.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppSetup.h"
#include "blocks/LevelNotes.h"
#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"

using namespace pelomir::platform;
namespace fs = std::filesystem;

// Ends with 0 when no problem was counted, 1 when at least one was, and 2 when the content root is
// not a folder; a bad command line leaves early with the parser's own code.
int main(int argc, char** argv) {
    CLI::App cli{"content-check - validate the content pack"};
    std::string root;
    cli.add_option("--content", root, "Content folder (default: the game's content/)");
    CLI11_PARSE(cli, argc, argv);
    SetLogLevel(LogLevel::Error);

    Context context;
    ContextScope scope(context);
    // Registration comes before the first document is looked at, because the loop below asks this
    // same registry which formats have checks; without it, a format known through its checks would
    // be reported as unknown.
    pelomir::app::RegisterAllTypes(TypeRegistry::Global());
    Content& content = Content::Current();
    if (!root.empty()) content.SetRoot(root);
    if (!fs::is_directory(content.Root())) {
        std::fprintf(stderr, "content-check: %s is not a folder\n", content.Root().c_str());
        return 2;
    }

    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(content.Root()))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no fixed order, so sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());

    int problems = 0;
    auto report = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++problems;
    };
    for (auto& path : files) {
        std::string rel = path.lexically_relative(content.Root()).generic_string();
        // Drops the five characters of ".json": levels/level_007.json gives the key
        // levels/level_007. The extension filter above guarantees that they are there.
        std::string key = rel.substr(0, rel.size() - 5);
        if (auto checked = ContentFile(content.Root(), key, ".json"); !checked) {
            report(checked.error());
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        auto parsed = ParseContentJson(ss.str(), rel);
        if (!parsed) {
            report(parsed.error());
            continue;
        }
        const Json& doc = *parsed;
        // value() throws on anything but an object, so an array or a bare number gets an empty
        // format and passes the three branches below unreported.
        std::string format = doc.is_object() ? doc.value("format", "") : "";
        if (format == "pelomir-template/1") {
            if (auto r = ValidateTemplate(doc, rel); !r) report(r.error());
        } else if (format == "pelomir-asset/1") {
            if (auto r = content.LoadAsset(key); !r) report(r.error());
        } else if (format.rfind("pelomir-", 0) == 0 && !TypeRegistry::Global().FindContentChecks(format)) {
            // Objects to our own prefix alone: a document with no format, or with a foreign one,
            // is let through here, and so is a pelomir- format that has registered checks.
            report(rel + ": format: unknown format \"" + format + "\"");
        }
        if (const auto* checks = TypeRegistry::Global().FindContentChecks(format))
            for (auto& check : *checks)
                for (auto& problem : check(key, doc)) report(problem);
    }
    // Warnings, not problems: neighbouring levels (in number order, the catalogue's
    // order) should not share a mechanic.
    std::vector<pelomir::LevelMechanic> levels;
    fs::path levelDir = content.Root() / "levels";
    if (fs::is_directory(levelDir)) {
        std::vector<fs::path> notes;
        for (auto& e : fs::directory_iterator(levelDir)) {
            std::string n = e.path().filename().string();
            if (e.is_regular_file() && n.starts_with("level_") && n.ends_with(".notes.md")) notes.push_back(e.path());
        }
        // Plain string order equals number order while the numbers are padded to one width:
        // level_002 sorts before level_010, but level_10 would sort before level_9.
        std::sort(notes.begin(), notes.end());
        for (auto& p : notes) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string n = p.filename().string();
            levels.push_back({n.substr(0, n.size() - std::string_view(".notes.md").size()), pelomir::ReadMechanicTag(ss.str())});
        }
    }
    for (auto& w : pelomir::NeighbourMechanicWarnings(levels)) std::printf("warning: %s\n", w.c_str());
    std::printf("content-check: %zu files, %d problem%s\n", files.size(), problems, problems == 1 ? "" : "s");
    context.Shutdown();
    // The count itself would not do as a status: POSIX keeps its low eight bits, so 256 problems
    // would read as 0.
    return problems ? 1 : 0;
}
