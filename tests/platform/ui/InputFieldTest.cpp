/*
 * Edits a text field as a user would: a tap gives it the focus, then events pushed into TextInput
 * change it one step at a time. SetUp builds the field with its text and placeholder children, and
 * the tests compare the stored value, the shown text and the values its signals report. The tap
 * has to come first, because a commit without focus is ignored.
 */
#include "UiFixture.h"
#include "platform/render/TextInput.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using namespace pelomir::platform;
using pelomir::testing::UiFixture;
using Kind = TextInput::Event::Kind;

class InputFieldTest : public UiFixture {
protected:
    void SetUp() override {
        // The base class makes the canvas that Box uses as the parent, so it has to run first.
        UiFixture::SetUp();
        auto& o = Box("Field", {0, 0}, {400, 80});
        auto& t = world.Create("Text", &o);
        // Anchored to the whole field and 20 narrower: 380 of the 400 pixels, a margin of 10 on
        // each side.
        t.AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, 0});
        text = &t.AddComponent<Text>();
        auto& ph = world.Create("Placeholder", &o);
        ph.AddComponent<RectTransform>();
        ph.AddComponent<Text>().Value = "请输入";
        field = &o.AddComponent<InputField>();
        field->TextComponent = Ref<Text>(text);
        field->Placeholder = Ref<SceneObject>(&ph);
        placeholder = &ph;
        world.Step();
    }
    // Each event gets a step of its own, so the field has handled it before the next expectation.
    void Type(Kind k, std::string s = {}) {
        TextInput::Current().Push({k, std::move(s)});
        world.Step();
    }
    InputField* field = nullptr;
    Text* text = nullptr;
    SceneObject* placeholder = nullptr;
};

TEST_F(InputFieldTest, PressFocusesAndTypingEditsByCodePoint) {
    EXPECT_FALSE(In().TextInputFocus());
    Tap(Screen({0, 0}));
    ASSERT_TRUE(field->Focused());
    EXPECT_TRUE(TextInput::IsActive());
    EXPECT_TRUE(In().TextInputFocus()) << "sensor keys must be muted while typing";

    std::vector<std::string> changes;
    field->ValueChanged().Connect([&](const std::string& v) { changes.push_back(v); }).Release();
    // Composed text is shown but not yet stored, which is why "ni" is absent from the list of
    // changes at the end.
    Type(Kind::Composition, "ni");
    EXPECT_EQ(text->Value, "ni");  // composition shows at the caret
    EXPECT_FALSE(placeholder->ActiveSelf());
    Type(Kind::Commit, "你好");
    Type(Kind::Commit, "ab");
    EXPECT_EQ(field->Value, "你好ab");
    // The caret goes from 4 to 2, between 好 and a, so the backspace takes the three UTF-8 bytes of
    // 好 together.
    Type(Kind::Left);
    Type(Kind::Left);
    Type(Kind::Backspace);  // removes 好, a whole code point
    EXPECT_EQ(field->Value, "你ab");
    Type(Kind::Home);
    Type(Kind::Delete);
    EXPECT_EQ(field->Value, "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"你好", "你好ab", "你ab", "ab"}));
}

TEST_F(InputFieldTest, LimitEnterAndPressingElsewhereEndTheEdit) {
    // The limit counts code points, not bytes: three of the five characters stay, which is nine
    // bytes.
    field->CharacterLimit = 3;
    std::vector<std::string> ended;
    field->EndEdit().Connect([&](const std::string& v) { ended.push_back(v); }).Release();
    Tap(Screen({0, 0}));
    Type(Kind::Commit, "一二三四五");
    EXPECT_EQ(field->Value, "一二三");
    Type(Kind::Submit);
    EXPECT_FALSE(field->Focused());
    EXPECT_FALSE(In().TextInputFocus());
    EXPECT_EQ(ended, (std::vector<std::string>{"一二三"}));
    Type(Kind::Commit, "x");  // not focused: ignored
    EXPECT_EQ(field->Value, "一二三");

    Tap(Screen({0, 0}));
    EXPECT_TRUE(field->Focused());
    // This is screen point (360, 240), well above the field, which covers y 600 to 680. The edit
    // ends a second time and is reported although the value did not change.
    Tap(Screen({0, 400}));  // elsewhere
    EXPECT_FALSE(field->Focused());
    EXPECT_EQ(ended.size(), 2u);
    field->SetValue("");
    EXPECT_TRUE(placeholder->ActiveSelf());
}
