#pragma once
// Opening a web page in the system's browser. Only http and https addresses are
// opened; the address goes to the opener as one argument, never through a shell.
// Headless runs and tests record the addresses instead of opening them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace pelomir::platform {

class WebPage {
public:
    enum class Mode { Record, System };

    static WebPage& Current();  // a Context service; starts in Record
    ~WebPage();

    // http:// or https:// with a host, printable ASCII without spaces, at most 2048 bytes.
    static bool IsWebAddress(std::string_view url);

    // Opens (System) or records (Record) a web address; anything else fails.
    Result<void> Open(std::string_view url);

    void SetMode(Mode m) { mode_ = m; }
    Mode GetMode() const { return mode_; }
    // The program started in System mode with the address as its one argument.
    void SetOpener(std::string program) { opener_ = std::move(program); }
    const std::vector<std::string>& Recorded() const { return recorded_; }
    // Waits for every opener started so far (tests); the game never blocks on them.
    void WaitForOpeners();

private:
    void Reap(bool block);
    Mode mode_ = Mode::Record;
    std::string opener_ = "xdg-open";
    std::vector<std::string> recorded_;
    std::vector<int> children_;
};

}  // namespace pelomir::platform
