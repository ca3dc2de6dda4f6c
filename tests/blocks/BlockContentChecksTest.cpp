// What content-check reports about blocks in templates, holders and scripts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "blocks/BlockTypes.h"
#include "platform/core/TypeRegistry.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Runs the checks registered for the document's format and collects their messages. A format
// without checks gives an empty list, so a misspelt format in a test document looks the same as a
// document without problems. Registration is repeated on each call, and the exact counts in the
// tests depend on that not doubling the messages.
std::vector<std::string> Problems(const std::string& key, const Json& doc) {
    RegisterBlockContentChecks(TypeRegistry::Global());
    std::vector<std::string> out;
    if (auto* checks = TypeRegistry::Global().FindContentChecks(doc.value("format", "")))
        for (auto& c : *checks)
            for (auto& p : c(key, doc)) out.push_back(p);
    return out;
}

// Matching a part lets a test name the end of a long location and leave out the rest.
bool Has(const std::vector<std::string>& v, const std::string& part) {
    for (auto& s : v)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

TEST(BlockContentChecks, MissingReferencesBadEventCallsAndSharedSaveEntries) {
    TestWorld world;
    // Three mistakes in one level: an action without its reference, an event call to a method that
    // does not exist, and two recorders sharing one ID asset.
    Json doc = Json::parse(R"({"format": "pelomir-template/1", "root": {"name": "L", "children": [
        {"name": "A", "components": [{"type": "AddClickOrderAction"},
                                     {"type": "DoLocalMoveAction", "fields": {"transTarget": {"ref": "A"},
                                        "onComplted": [{"Target": {"ref": "A"}, "Component": "ClickOrderCheck", "Method": "Explode"}]}}]},
        {"name": "R1", "components": [{"type": "ActivationRecorder", "fields": {"ID": {"asset": "ids/x"}}}]},
        {"name": "R2", "components": [{"type": "ActivationRecorder", "fields": {"ID": {"asset": "ids/x"}}}]}]}})");
    auto p = Problems("templates/t", doc);
    // Locations are paths of indices from 0: object A is children/0 and its first component is
    // components/0.
    EXPECT_TRUE(Has(p, "templates/t.json: root/children/0/components/0/fields/clickOrderCheck: AddClickOrderAction needs this reference set"));
    EXPECT_TRUE(Has(p, "onComplted/0/Method: \"Explode\" is not an operation of ClickOrderCheck"));
    EXPECT_TRUE(Has(p, "save entry 'ids/x' is already recorded by root/children/1/components/0"));
    // The exact count shows that the first recorder is not reported along with the second, and
    // that the valid references raise nothing.
    EXPECT_EQ(p.size(), 3u);
}

TEST(BlockContentChecks, WebPagesOnlyForWebAddresses) {
    TestWorld world;
    // The https address passes, the file address is refused, and the action without fields is
    // reported as well, since it has no address to open.
    Json doc = Json::parse(R"({"format": "pelomir-template/1", "root": {"name": "L", "components": [
        {"type": "OpenUrlAction", "fields": {"URL": "https://example.com/rate"}},
        {"type": "OpenUrlAction", "fields": {"URL": "file:///etc/passwd"}},
        {"type": "OpenUrlAction"}]}})");
    auto p = Problems("templates/t", doc);
    EXPECT_TRUE(Has(p, "root/components/1/fields/URL: OpenUrlAction opens only http:// or https:// addresses"));
    EXPECT_TRUE(Has(p, "root/components/2/fields/URL"));
    EXPECT_EQ(p.size(), 2u);
}

// A fade drives one component of each target; a target without it stops the action,
// so the node (and the level) never finishes.
TEST(BlockContentChecks, FadesOnObjectsWithNothingToFade) {
    TestWorld world;
    // Six actions, three of them at fault. Without a fadeType the fade needs an Image, which Shape
    // lacks. In the last two actions FadeTime is 0 or absent, so nothing fades and the same Shape
    // is accepted. Back and its Label come from an included template and must not be reported as
    // lacking an Image.
    Json doc = Json::parse(R"({"format": "pelomir-template/1", "root": {"name": "L", "children": [
        {"name": "Pic", "components": [{"type": "Image"}]},
        {"name": "Shape", "components": [{"type": "UIShape"}]},
        {"name": "Group", "components": [{"type": "CanvasGroup"}], "children": [{"name": "Inner", "components": [{"type": "Image"}]}]},
        {"template": "templates/common/back_button", "name": "Back"},
        {"name": "Fades", "components": [
          {"type": "ActivationAction", "fields": {"FadeTime": 0.3, "ActivateGos": [{"ref": "Pic"}, {"ref": "Shape"}], "DeactivateGos": [{"ref": "Group/Inner"}, {"ref": "Back/Label"}, {"ref": "Back"}]}},
          {"type": "ActivationAction", "fields": {"FadeTime": 0.3, "fadeType": "CanvasGroup", "ActivateGos": [{"ref": "Group"}, {"ref": "Pic"}]}},
          {"type": "ActivationAction", "fields": {"FadeTime": 0.3, "fadeType": 2, "DeactivateGos": [{"ref": "Pic#Image"}]}},
          {"type": "ActivationAction", "fields": {"FadeTime": 0.3, "fadeType": "SpriteGourp", "ActivateGos": [{"ref": "Shape"}]}},
          {"type": "ActivationAction", "fields": {"FadeTime": 0, "ActivateGos": [{"ref": "Shape"}]}},
          {"type": "ActivationAction", "fields": {"ActivateGos": [{"ref": "Shape"}]}}]}]}})");
    auto p = Problems("templates/t", doc);
    EXPECT_TRUE(Has(p, "root/children/4/components/0/fields/ActivateGos/1: the fade needs an Image on 'Shape', which has none"));
    EXPECT_TRUE(Has(p, "root/children/4/components/1/fields/ActivateGos/1: the fade needs a CanvasGroup on 'Pic'"));
    // fadeType can be a name or a number; 2 asks for a SpriteRenderer. The message repeats the
    // reference as it was written, including the #Image part.
    EXPECT_TRUE(Has(p, "root/children/4/components/2/fields/DeactivateGos/0: the fade needs a SpriteRenderer on 'Pic#Image'"));
    EXPECT_EQ(p.size(), 3u) << ::testing::PrintToString(p);
}

TEST(BlockContentChecks, HoldersWithTheSameIdentifierAreReported) {
    TestWorld world;
    // The check remembers identifiers from one call to the next along with the asset that holds
    // them. That is why ids/one may be checked twice, while ids/two with the same ID is a clash
    // that names the earlier holder.
    Json a = Json::parse(R"({"format": "pelomir-asset/1", "type": "NCIdHolder", "fields": {"ID": "SameIdSameIdSameId123"}})");
    EXPECT_TRUE(Problems("ids/one", a).empty());
    EXPECT_TRUE(Problems("ids/one", a).empty());  // the same file checked again is no clash
    auto p = Problems("ids/two", a);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(Has(p, "ids/two.json: fields/ID: \"SameIdSameIdSameId123\" is also the ID of ids/one"));
}

TEST(BlockContentChecks, ScriptsAimAtObjectsOfTheirTemplate) {
    TestWorld world;
    // The tap targets are looked up in the level the script names, so this test depends on
    // level_001 having a Canvas/Ant and no Canvas/Giraffe. Renaming the ant there would add a
    // third problem.
    Json s = Json::parse(R"({"format": "pelomir-input/1", "template": "templates/levels/level_001",
        "steps": [{"at": 0.5, "tap": "Canvas/Ant"}, {"at": 1, "tap": "Canvas/Giraffe"}, {"at": 2, "expect": "clear"}],
        "stateHash": "short"})");
    auto p = Problems("levels/x.solution", s);
    EXPECT_TRUE(Has(p, "steps/1: no object 'Canvas/Giraffe' in templates/levels/level_001"));
    // The value is too short and its letters are not hex digits.
    EXPECT_TRUE(Has(p, "stateHash: expected 16 hex digits"));
    EXPECT_EQ(p.size(), 2u);
}

}  // namespace
}  // namespace pelomir::testing
