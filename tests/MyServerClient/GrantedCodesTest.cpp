/*
 * Feeds scripted server replies to GrantRedemptionReply and checks that a code pays out its keys
 * once, that this memory reaches the disk together with the keys, and that a code can be read back
 * from its request. The tests run on the fixture's save store, and Restart shows what survived on
 * disk. Calls within a test build on the earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "MyServerClient/redeem/GrantedCodes.h"
#include "save/SaveFixture.h"

using namespace pelomir;

namespace {

class GrantedCodes : public pelomir::testing::SaveFixture {
protected:
    GrantedCodes() { Start(); }
    static MySocketResponse Reply(int32_t id, const char* content) { return {id, content, "", ""}; }
};

// B4 pays 22 keys the first time; after that the same code gives 0, even when the reply names
// other goods (B6).
TEST_F(GrantedCodes, RepeatedGoodsForOneCodeGrantOnce) {
    struct Step {
        const char* code;
        int32_t id;
        const char* content;
        int keys;
        std::string_view notice;
    } steps[] = {
        {"AAAA2222BBBB3333", 1, "B4", 22, NOTICE_REDEEMED},
        {"AAAA2222BBBB3333", 1, "B4", 0, NOTICE_CODE_USED},  // the server's answer to a retry
        {"AAAA2222BBBB3333", 1, "B6", 0, NOTICE_CODE_USED},
        {"CCCC4444DDDD5555", 1, "USED", 0, NOTICE_CODE_USED},
        {"CCCC4444DDDD5555", 0, "NOT_FOUND", 0, NOTICE_CODE_NOT_FOUND},
        {"CCCC4444DDDD5555", 1, "b1", 0, NOTICE_CODE_NOT_FOUND},  // names no goods: nothing to remember
        {"CCCC4444DDDD5555", 1, "B1", 5, NOTICE_REDEEMED},
    };
    for (auto& s : steps) {
        auto r = GrantRedemptionReply(s.code, Reply(s.id, s.content));
        EXPECT_EQ(r.keys, s.keys) << s.code << " " << s.content;
        EXPECT_EQ(r.notice, s.notice) << s.code << " " << s.content;
    }
    EXPECT_TRUE(WasCodeGranted("CCCC4444DDDD5555"));
    // The lookup is case sensitive.
    EXPECT_FALSE(WasCodeGranted("cccc4444dddd5555"));
}

TEST_F(GrantedCodes, MemoryGoesToDiskWithTheKeysOrNotAtAll) {
    ASSERT_EQ(GrantRedemptionReply("AAAA2222BBBB3333", Reply(1, "B2")).keys, 10);
    // A crash before any write: neither the keys nor the record were saved, so the
    // server's repeated reply must grant again.
    Restart();
    EXPECT_FALSE(WasCodeGranted("AAAA2222BBBB3333"));
    ASSERT_EQ(GrantRedemptionReply("AAAA2222BBBB3333", Reply(1, "B2")).keys, 10);
    // This write must carry the pending grant record with it, or the reply after the restart would
    // pay 10 again.
    SaveHandler::SetSystemData<int32_t>("KC", 10, true);  // the key grant's own write
    Restart();
    EXPECT_EQ(GrantRedemptionReply("AAAA2222BBBB3333", Reply(1, "B2")).keys, 0);
}

TEST_F(GrantedCodes, CodeIsReadBackFromTheRequest) {
    // The request holds the code in upper case with its inner space kept.
    EXPECT_EQ(RedemptionCodeOf(MakeRedemptionRequest("ab 9")), "AB 9");
    EXPECT_EQ(RedemptionCodeOf(MySocketRequest{-5, "not json", "", ""}), "");
}

}  // namespace
