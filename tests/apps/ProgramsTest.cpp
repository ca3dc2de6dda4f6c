// The programs as a user runs them. Hostile and broken content packs, written by the
// test, given to content-check and to the game: both end with the located error and
// exit code 1, never a crash or a hang. And the console of a normal run stays clean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using pelomir::testing::TempDir;

namespace {

// The default of -1 is also what comes back when the pipe could not be opened, so a test expecting
// 0 or 1 fails in that case too.
struct Ran {
    int exitCode = -1;  // -1: ended by a signal
    std::string output;
};

// The command goes through the shell, which lets callers put variable assignments before the
// program and merges error output into the captured text. Output is read to its end before pclose,
// because a child that fills the pipe would otherwise block while the test waits for it.
Ran RunProgram(const std::string& command) {
    Ran r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Missing parent folders are made first, since an ofstream does not create them and would fail
// without a word. The stream is a temporary, so the file is closed and complete when the function
// returns.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Template(const std::string& root) { return R"({"format":"pelomir-template/1","root":)" + root + "}"; }

// Objects `n` deep: each the only child of the one above.
std::string Nested(int n) {
    // Both halves grow in one loop, so building the text needs no recursion. Each wrapper adds an
    // object and an array: Nested(100) has 101 objects but about 200 JSON levels, which is how a
    // case can stay within the JSON depth and still pass the limit of 64 objects.
    std::string open, close;
    for (int i = 0; i < n; ++i) {
        open += R"({"name":"o","children":[)";
        close += "]}";
    }
    return open + R"({"name":"leaf"})" + close;
}

// The same problem text must turn up in the output of both programs. The outside folder is a
// sibling of content, used as the target of links; cases that need it create it by writing a file
// there.
struct Case {
    const char* name;
    std::function<void(const fs::path& content, const fs::path& outside)> write;
    std::string gameArgs;  // how the game is asked to load it
    std::string problem;   // in content-check's report and in the game's error
};

}  // namespace

TEST(HostileContent, ContentCheckAndTheGameReportALocatedErrorAndExitOne) {
    Case cases[] = {
        {"children 50,000 deep",
         [](const fs::path& c, const fs::path&) { Write(c / "templates/deep.json", Template(Nested(50000))); },
         "--template templates/deep", "templates/deep.json: line 1, column"},
        {"objects 100 deep (JSON depth within bounds)",
         [](const fs::path& c, const fs::path&) { Write(c / "templates/deep.json", Template(Nested(100))); },
         "--template templates/deep", "objects nested deeper than 64 levels"},
        {"25 files each including the next twice",
         [](const fs::path& c, const fs::path&) {
             // Objects double with each file: t0 would build 2^26 - 1 of them, about 67 million,
             // from 26 small files. There is no cycle and the nesting stays at 26, below the limit
             // of 64, so it takes a count of the built objects to stop this.
             for (int i = 0; i < 25; ++i) {
                 std::string next = R"({"template":"templates/t)" + std::to_string(i + 1) + "\"}";
                 Write(c / ("templates/t" + std::to_string(i) + ".json"),
                       Template(R"({"name":"n","children":[)" + next + "," + next + "]}"));
             }
             Write(c / "templates/t25.json", Template(R"({"name":"leaf"})"));
         },
         "--template templates/t0", "builds more than 20000 objects"},
        {"a number out of range",
         [](const fs::path& c, const fs::path&) {
             // The text before the number is 75 characters long, 38 of them from Template, so
             // 1e400 fills columns 76 to 80 and the reported column 81 is just behind it. Changing
             // the wrapper or the names moves that column.
             Write(c / "templates/big.json", Template(R"({"name":"r","transform":{"position":[1e400,0,0]}})"));
         },
         "--template templates/big", "templates/big.json: line 1, column 81: number out of range (1e400)"},
        {"a template that is a link out of content",
         [](const fs::path& c, const fs::path& out) {
             // The link itself lies inside content and its target is valid JSON, so the error can
             // come only from looking at where the path leads.
             Write(out / "evil.json", Template(R"({"name":"evil"})"));
             fs::create_directories(c / "templates");
             fs::create_symlink(out / "evil.json", c / "templates/link.json");
         },
         "--template templates/link", "templates/link.json: leads out of the content folder"},
        {"an included template behind a linked folder",
         [](const fs::path& c, const fs::path& out) {
             // Here the file is an ordinary one and its folder is the link. The host is in order,
             // so the error has to name the included file.
             Write(out / "evil.json", Template(R"({"name":"evil"})"));
             Write(c / "templates/host.json", Template(R"({"name":"h","children":[{"template":"linked/evil"}]})"));
             fs::create_directory_symlink(out, c / "linked");
         },
         "--template templates/host", "linked/evil.json: leads out of the content folder"},
        {"a script step at 1e30 s",
         [](const fs::path& c, const fs::path&) {
             // The template is valid, which leaves the script as the sole cause of the error.
             // Unlike 1e400, 1e30 fits a double and gets past the parser, so the range check must
             // catch it.
             Write(c / "templates/ok.json", Template(R"({"name":"ok"})"));
             Write(c / "scripts/forever.json",
                   R"({"format":"pelomir-input/1","template":"templates/ok","steps":[{"at":1e30,"tap":[1,1]}]})");
         },
         "--script scripts/forever", "scripts/forever.json: steps/0/at: more than 3600 s"},
        {"a gesture lasting 1e9 s",
         [](const fs::path& c, const fs::path&) {
             Write(c / "templates/ok.json", Template(R"({"name":"ok"})"));
             Write(c / "scripts/long.json",
                   R"({"format":"pelomir-input/1","template":"templates/ok","steps":[{"at":0,"hold":{"on":[1,1],"duration":1e9}}]})");
         },
         "--script scripts/long", "steps/0/hold/duration: more than 3600 s"},
    };
    for (auto& k : cases) {
        TempDir dir;
        fs::path content = dir / "content", outside = dir / "outside";
        fs::create_directories(content);
        k.write(content, outside);

        // content-check gets just the folder and has to find the bad file itself, while the game
        // is pointed at it through gameArgs.
        Ran check = RunProgram(std::string(CONTENT_CHECK) + " --content " + content.string());
        EXPECT_EQ(check.exitCode, 1) << k.name << "\n" << check.output;
        EXPECT_NE(check.output.find(k.problem), std::string::npos) << k.name << "\n" << check.output;

        // Logging is off, yet the error must still be printed.
        Ran game = RunProgram("PELOMIR_CONTENT_DIR=" + content.string() + " SDL_AUDIODRIVER=dummy " + GAME +
                              " --headless --log-level off --data-dir " + (dir / "data").string() + " " + k.gameArgs);
        EXPECT_EQ(game.exitCode, 1) << k.name << "\n" << game.output;
        EXPECT_NE(game.output.find(k.problem), std::string::npos) << k.name << "\n" << game.output;
    }
}

namespace {
// Counts lines, not hits: "a a\na" holds "a" on 2 lines. A last line without a newline ends at the
// end of the text, and the loop then stops because at moves past the size.
size_t Lines(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = 0, nl; at < text.size(); at = nl + 1) {
        nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        n += text.substr(at, nl - at).find(needle) != std::string::npos;
    }
    return n;
}
}  // namespace

// Without a sound card the game says once that it plays silently (or that the device
// opened), and nothing else about sound; playing a level through prints no warnings.
TEST(Console, SoundAndRoutineWorkPrintOneLineAtMost) {
    TempDir dir;
    std::string common = std::string(" --data-dir ") + (dir / "data").string();
    // A sound driver set in the tester's environment is removed, so the game looks for a real
    // device, while the dummy video driver lets it open a window without a display.
    Ran window = RunProgram(std::string("env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy ") + GAME +
                            " --frames 3 --screenshot " + (dir / "shot.png").string() + common);
    EXPECT_EQ(window.exitCode, 0) << window.output;
    EXPECT_EQ(Lines(window.output, "ALSA lib"), 0u) << window.output;
    EXPECT_EQ(Lines(window.output, "[audio]"), 1u) << window.output;

    Ran level = RunProgram(std::string(GAME) + " --headless --level level_001 --solve" + common);
    EXPECT_EQ(level.exitCode, 0) << level.output;
    EXPECT_EQ(Lines(level.output, "warning"), 0u) << level.output;
    EXPECT_EQ(Lines(level.output, "error"), 0u) << level.output;
}
