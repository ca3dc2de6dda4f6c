/*
 * Checks both ends of a code redemption without a connection: the request made from what the
 * player typed, and the keys and notice that come from the reply.
 */
#include <gtest/gtest.h>

#include "wire/KeyGenRequsetFormat.h"

using namespace pelomir;

// Only ASCII letters change. The bytes of Chinese characters and of ß pass through untouched, even
// beside a letter that is raised.
TEST(KeyGenRequsetFormat, CodeIsUpperCasedAndNothingElseChanges) {
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"abcd2345", "ABCD2345"},
        {"AbC d9", "ABC D9"},      // spaces kept, no trimming
        {" x ", " X "},
        {"兑换码z", "兑换码Z"},
        {"ß", "ß"},
    };
    for (auto& c : cases) {
        MySocketRequest r = MakeRedemptionRequest(c.typed);
        EXPECT_EQ(r.REQUEST_ID, -5);
        auto content = KeyGenHandler::KeyGenRequsetFormat::FromJson(r.REQUEST_CONTENT);
        ASSERT_TRUE(content.ok()) << r.REQUEST_CONTENT;
        EXPECT_EQ(content->REQUEST_CODE, c.sent);
        EXPECT_EQ(content->GAME_ID, "pelomir");
        EXPECT_FALSE(content->GOODS_ID.has_value());
    }
    // Compares the exact text, because parsing it back would not notice a changed member order or
    // a null GOODS_ID left out.
    EXPECT_EQ(MakeRedemptionRequest("q1").REQUEST_CONTENT,
              R"({"REQUEST_ID":0,"GAME_ID":"pelomir","GOODS_ID":null,"REQUEST_CODE":"Q1","COUNT":0,"LENGTH":0})");
}

// Keys need both id 1 and a known name: B4 gives 22 with id 1 but nothing with id 0 or 2.
TEST(RedemptionReplyRule, GrantsTheNamedGoodsOnly) {
    struct Case {
        int32_t id;
        const char* content;
        int keys;
        std::string_view notice;
    } cases[] = {
        {1, "B1", 5, NOTICE_REDEEMED},   {1, "B2", 10, NOTICE_REDEEMED}, {1, "B3", 3, NOTICE_REDEEMED},
        {1, "B4", 22, NOTICE_REDEEMED},  {1, "B5", 36, NOTICE_REDEEMED}, {1, "B6", 70, NOTICE_REDEEMED},
        // Goods the game does not know (a name in lower case too) grant nothing and fail.
        {1, "b4", 0, NOTICE_CODE_NOT_FOUND}, {1, "B7", 0, NOTICE_CODE_NOT_FOUND}, {1, "", 0, NOTICE_CODE_NOT_FOUND},
        {1, "USED", 0, NOTICE_CODE_USED}, {0, "B4", 0, NOTICE_CODE_NOT_FOUND},
        {0, "NOT_FOUND", 0, NOTICE_CODE_NOT_FOUND}, {2, "B4", 0, NOTICE_CODE_NOT_FOUND},
    };
    for (auto& c : cases) {
        auto r = ApplyRedemptionReply(MySocketResponse{c.id, c.content, "", ""});
        EXPECT_EQ(r.keys, c.keys) << c.id << " " << c.content;
        EXPECT_EQ(r.notice, c.notice) << c.id << " " << c.content;
    }
    // The table compares against the constants themselves, so only these lines notice a changed
    // text.
    EXPECT_EQ(NOTICE_REDEEMED, "兑换成功！");
    EXPECT_EQ(REDEMPTION_KEY_LOCATION, "商店购买");
}
