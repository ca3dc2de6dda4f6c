/*
 * Runs WebPage in System mode with a small shell script as the opener and checks what the script
 * recorded, that an ftp address is refused, and that a missing opener is reported as a failure.
 */
#include "platform/device/WebPage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/TestWorld.h"

using namespace pelomir::platform;

// The address reaches the opener as its one argument, exactly: nothing in it is read
// by a shell.
TEST(WebPage, TheSystemOpenerGetsTheAddressAsOneVerbatimArgument) {
    pelomir::testing::TestWorld w;
    auto dir = std::filesystem::temp_directory_path() / ("pelomir-web-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto opener = dir / "opener";
    {
        // The inner block closes the script before it is run: Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream f(opener);
        // Writes the argument count and the first argument to opener.out beside the script, with
        // no newline, so one intact argument reads as 1| and then the address.
        f << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n";
    }
    ::chmod(opener.c_str(), 0755);
    WebPage& web = WebPage::Current();
    web.SetMode(WebPage::Mode::System);
    web.SetOpener(opener.string());
    std::string url = "https://example.com/a?b=1;touch${IFS}pwned&c=$(id)`id`'\"";
    ASSERT_TRUE(web.Open(url).ok());
    EXPECT_FALSE(web.Open("ftp://example.com").ok());
    // The opener runs as its own process, so its output is read only after it has finished.
    web.WaitForOpeners();
    std::ifstream in(dir / "opener.out");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1|" + url);
    EXPECT_TRUE(web.Recorded().empty());

    web.SetOpener((dir / "missing").string());
    EXPECT_FALSE(web.Open("https://example.com").ok());
    std::filesystem::remove_all(dir);
}
