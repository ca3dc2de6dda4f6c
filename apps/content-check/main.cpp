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
#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/Log.h"

using namespace pelomir::platform;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    CLI::App cli{"content-check - validate the content pack"};
    std::string root;
    cli.add_option("--content", root, "Content folder (default: the game's content/)");
    CLI11_PARSE(cli, argc, argv);
    SetLogLevel(LogLevel::Error);

    Context context;
    ContextScope scope(context);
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
    std::sort(files.begin(), files.end());

    int problems = 0;
    auto report = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++problems;
    };
    for (auto& path : files) {
        std::string rel = path.lexically_relative(content.Root()).generic_string();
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
        std::string format = doc.is_object() ? doc.value("format", "") : "";
        if (format == "pelomir-template/1") {
            if (auto r = ValidateTemplate(doc, rel); !r) report(r.error());
        } else if (format == "pelomir-asset/1") {
            if (auto r = content.LoadAsset(key); !r) report(r.error());
        } else if (format.rfind("pelomir-", 0) == 0 && !TypeRegistry::Global().FindContentChecks(format)) {
            report(rel + ": format: unknown format \"" + format + "\"");
        }
        if (const auto* checks = TypeRegistry::Global().FindContentChecks(format))
            for (auto& check : *checks)
                for (auto& problem : check(key, doc)) report(problem);
    }
    std::printf("content-check: %zu files, %d problem%s\n", files.size(), problems, problems == 1 ? "" : "s");
    context.Shutdown();
    return problems ? 1 : 0;
}
