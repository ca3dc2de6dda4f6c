/*
 * Redeems codes through the settings panel over real sockets: against a server inside the test,
 * against ports that refuse or stay silent, and, where the build names one, against the server
 * program itself. Point chooses the server, then Redeem fills in the code, taps confirm and waits
 * for the notice that reports the outcome. Each test compares that notice with the player's key
 * count, so a wrong message and a wrong grant both show.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "../support/LocalKeycodeServer.h"
#include "MyServerClient/ClientController.h"
#include "wire/KeyGenRequsetFormat.h"
#include "PanelFixture.h"
#include "platform/device/DeviceInfo.h"
#include "platform/render/TextInput.h"
#include "platform/ui/InputField.h"

namespace pelomir {
namespace {

using Events = std::vector<std::pair<std::string, int>>;

// A port that accepts and then says nothing at all (no greeting).
class SilentPort {
public:
    // There is no accept call: the system completes connections for a listening socket by itself,
    // so a client gets through and then waits for bytes that never come.
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the system pick a free one; getsockname below reads back
        // which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A closed port: bound, then let go.
uint16_t ClosedPort() {
    // The number is read before the destructor closes the socket, so on return nothing listens
    // there.
    SilentPort p;
    return p.Port();
}

struct RedemptionPanel : testing::PanelWorld {
    platform::SceneObject* root = nullptr;
    void SetUp() override {
        PanelWorld::SetUp();
        ProfileReady();
        platform::DeviceFacts facts;
        facts.uniqueId = "panel-test-device";
        platform::DeviceInfo::Current().Set(facts);
        ClientController::ConnectToServerBeforeSceneLoad();
        root = Make("templates/ui/settings_panel");
        ASSERT_NE(root, nullptr);
        world.Step(2);
        // The redemption card is a child of the settings panel and is switched on directly; the
        // time after it lets it open before it is tapped.
        root->Find("Redeem")->SetActive(true);
        world.StepSeconds(0.4);
        // Last, so that only notices from the test itself are recorded.
        WatchNotices();
    }
    void Point(uint16_t port, int waitMs = 3000) {
        ServerSettings s;
        s.address = "127.0.0.1";
        s.port = port;
        // One limit for all three waits, so a failure test can shorten them together.
        s.requestWaitMs = waitMs;
        s.connectWaitMs = waitMs;
        s.responseTimeoutMs = waitMs;
        ClientController::SetSettings(s);
    }
    // Types the code and taps confirm; steps (with real time for the sockets) until the
    // notice comes.
    std::string Redeem(const std::string& typed) {
        root->Find("Redeem/Card/Input")->GetComponent<platform::InputField>()->SetValue(typed);
        // Taken before the tap, which steps two frames and might already bring the notice.
        size_t before = notices.size();
        Tap(root, "Redeem/Card/Confirm");
        // Real time, as the sockets do not follow the world's clock. Ten seconds leaves room for
        // the default wait of three.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (notices.size() == before && std::chrono::steady_clock::now() < deadline) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return notices.size() > before ? notices.back() : "(no notice)";
    }
};

TEST_F(RedemptionPanel, AMintedCodeGivesItsKeysOnceAndOtherCodesSayWhy) {
    testing::LocalKeycodeServer server;
    std::string code = server.Mint("B4", 1).front();
    std::string lower = code;
    // The cast to unsigned char matters: tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Point(server.Port());
    struct Case {
        std::string typed;
        std::string_view notice;
        // The total after the case, not the gain: the first grants 22 and the rest leave it there.
        // The order matters, since the second case needs the code spent by the first.
        int keys;
    } cases[] = {
        {lower, NOTICE_REDEEMED, 22},  // typed in lower case, sent in upper case
        {code, NOTICE_CODE_USED, 22},
        {"NOSUCHCODE23456", NOTICE_CODE_NOT_FOUND, 22},
        {"", NOTICE_CODE_EMPTY, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Redeem(c.typed), c.notice);
        EXPECT_EQ(GameManager::KeyCount(), c.keys);
    }
    // One entry for four attempts: the failed ones report no key change.
    EXPECT_EQ(KeyEvents(), (Events{{"商店购买", 22}}));
}

// The code is typed, not set: pressing the field takes the keyboard (in the browser, the
// page's own text field, which brings up a phone's keyboard).
TEST_F(RedemptionPanel, PressingTheFieldTakesTheTypedCode) {
    auto* field = root->Find("Redeem/Card/Input")->GetComponent<platform::InputField>();
    Tap(root, "Redeem/Card/Input");
    ASSERT_TRUE(field->Focused());
    platform::TextInput::Current().Push({platform::TextInput::Event::Kind::Commit, "abcd"});
    // The pushed event reaches the focused field on the next frame.
    world.Step();
    EXPECT_EQ(field->Value, "abcd");
}

TEST_F(RedemptionPanel, AServerDownOrSilentIsANetworkFailureAndGivesNothing) {
    // Nothing listens here, so the connection itself fails; the silent port below accepts it and
    // fails only by running out of time.
    Point(ClosedPort(), 400);
    EXPECT_EQ(Redeem("AAAA2222BBBB3333"), NOTICE_NETWORK_FAILED);
    SilentPort silent;
    Point(silent.Port(), 400);
    EXPECT_EQ(Redeem("AAAA2222BBBB3333"), NOTICE_NETWORK_FAILED);
    EXPECT_EQ(GameManager::KeyCount(), 0);
}

#ifdef PELOMIR_KEYCODE_SERVER
// The server as its operator runs it: `keycode-server mint` prints a code, `serve`
// answers on a port; the player types the code into the settings' redemption panel.
TEST_F(RedemptionPanel, ACodeMintedByTheServerProgramIsRedeemedFromTheSettingsPanel) {
    std::filesystem::path db = dir / "codes.sqlite";
    // Minted into the fixture's own folder, in the same database that `serve` opens below.
    std::string mint = std::string(PELOMIR_KEYCODE_SERVER) + " mint --db " + db.string() + " --goods B2 --count 1";
    FILE* out = ::popen(mint.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    // pclose returns the exit status, so a code printed by a run that then failed is not accepted.
    ASSERT_EQ(::pclose(out), 0);
    std::string code(line);
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) code.pop_back();
    ASSERT_EQ(code.size(), 16u);

    uint16_t port = ClosedPort();
    std::string portText = std::to_string(port), dbText = db.string();
    // The argument list must end in a null pointer, and it points into portText and dbText, which
    // therefore have to live until the spawn.
    std::vector<char*> argv = {const_cast<char*>(PELOMIR_KEYCODE_SERVER), const_cast<char*>("serve"),
                               const_cast<char*>("--db"), dbText.data(), const_cast<char*>("--port"), portText.data(), nullptr};
    pid_t server = 0;
    ASSERT_EQ(::posix_spawn(&server, PELOMIR_KEYCODE_SERVER, nullptr, nullptr, argv.data(), environ), 0);
    // Ready once the port takes a connection.
    for (int i = 0; i < 500; ++i) {
        // A new socket for each try, since one whose connect failed cannot be relied on for
        // another. With 10 ms between tries, 500 of them give the server about five seconds.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Point(port);
    // EXPECT and not ASSERT from here on: a failed check must not return before the server is
    // stopped and waited for.
    EXPECT_EQ(Redeem(code), NOTICE_REDEEMED);
    EXPECT_EQ(GameManager::KeyCount(), 10);
    EXPECT_EQ(Redeem(code), NOTICE_CODE_USED);
    // A B2 code is worth 10 keys, and the second attempt adds none.
    EXPECT_EQ(GameManager::KeyCount(), 10);
    ::kill(server, SIGTERM);
    // Collects the ended server so that it does not stay behind as a zombie; its exit status is
    // not checked.
    int status = 0;
    ::waitpid(server, &status, 0);
}
#endif

}  // namespace
}  // namespace pelomir
