/*
 * Checks web addresses and hands them to the browser or a recording list. Open validates first in
 * either mode, then records, calls the page's window.open, or starts the opener as a child
 * process. Started process ids stay in children_ until Reap collects them, which happens before
 * each new start, in the destructor and in WaitForOpeners.
 */
#include "platform/device/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/core/Context.h"
#include "platform/log/Log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace pelomir::platform {

namespace {
constexpr size_t MAX_URL = 2048;

// Only `s` is folded to lower case, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}
}  // namespace

WebPage& WebPage::Current() { return Context::Current().Service<WebPage>(); }

// Collects finished openers without waiting, so a browser still running does not hold up shutdown.
WebPage::~WebPage() { Reap(false); }

bool WebPage::IsWebAddress(std::string_view url) {
    if (url.empty() || url.size() > MAX_URL) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // A host must follow: not empty and not starting the path, query or fragment.
    return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#' && url[rest] != '@';
}

Result<void> WebPage::Open(std::string_view url) {
    if (!IsWebAddress(url)) return Fail("not a web address (http or https): '" + std::string(url.substr(0, 80)) + "'");
    std::string u(url);
    if (mode_ == Mode::Record) {
        LogInfo("web", "web page (not opened here): {}", u);
        recorded_.push_back(std::move(u));
        return {};
    }
#ifdef __EMSCRIPTEN__
    // In a page the browser opens it, in a new tab, without access back to the game.
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, u.c_str());
    LogInfo("web", "opening {}", u);
    return {};
#else
    // Collects openers that have ended since the last call, so they do not pile up as zombie
    // processes.
    Reap(false);
    // argv needs writable character pointers, hence the local copies of the program name and the
    // address.
    std::string program = opener_;
    char* argv[] = {program.data(), u.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) return Fail("could not start " + program + ": " + std::strerror(err));
    children_.push_back(pid);
    LogInfo("web", "opening {}", u);
    return {};
#endif
}

void WebPage::WaitForOpeners() { Reap(true); }

void WebPage::Reap(bool block) {
#ifdef __EMSCRIPTEN__
    (void)block;
#else
    // Openers may keep running (a browser in the foreground): only finished ones are
    // collected unless asked to wait.
    std::vector<int> running;
    for (int pid : children_) {
        int status = 0;
        pid_t r = 0;
        do {
            r = waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // Zero comes only from a non-blocking wait on a child still running. A collected child or
        // a failed wait drops out of the list, so a blocking call leaves it empty.
        if (r == 0) running.push_back(pid);
    }
    children_ = std::move(running);
#endif
}

}  // namespace pelomir::platform
