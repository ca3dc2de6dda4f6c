/*
 * Loads JSON templates and settings assets from a temporary content folder and checks the objects,
 * references and error texts that come out. The fixture registers the field tables of the test
 * types, points the content root at its folder and writes two small files; each test then adds its
 * own JSON and loads it. One test follows the successful path field by field, one goes through a
 * table of bad inputs, and the other two cover cloning and settings asset errors. Registration has
 * to come before loading, because type and field names in the JSON are looked up there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "platform/core/Template.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;
using nlohmann::json;

namespace {
// The value 7 differs from the member's position in the list, 2, so a loader that stored the
// position would fail the check for Mode::Fast.
enum class Mode { Off, Slow, Fast = 7 };

// A plain record without a base class, used by Probe both as a single value and as the element of
// a vector.
struct Range {
    int lo = 0;
    float hi = 1;
    std::vector<std::string> tags;
};

struct Holder : SettingsAsset {
    std::string ID;
};

// Has one member for each kind of field under test, including references to its own type.
// peerSetAtCreate is not registered as a field, so JSON cannot set it and only OnCreate changes
// it.
struct Probe : Component {
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Mode mode = Mode::Off;
    Vec2 offset;
    Vec3 where;
    Color tint;
    Range range;
    std::vector<Range> ranges;
    AssetKey sprite;
    std::shared_ptr<Holder> id;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    std::vector<Ref<Probe>> peers;
    bool peerSetAtCreate = false;
    // Records the state at the moment the hook runs. Looking at peer after loading could not tell
    // whether it was resolved before the hook or after it.
    void OnCreate() override { peerSetAtCreate = peer.IsSet(); }
};

class Templates : public ::testing::Test {
protected:
    // Runs before each test, so tests sharing a process register the same types with the global
    // registry again and again; registration has to accept such repeats.
    void SetUp() override {
        auto& reg = TypeRegistry::Global();
        // These names are the spellings accepted in JSON, and the bad enum case expects them
        // listed in this order in its error text.
        reg.AddEnum<Mode>("Mode", {{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
        reg.AddRecord<Range>("Range", {Field("lo", &Range::lo), Field("hi", &Range::hi), Field("tags", &Range::tags)});
        reg.AddAsset<Holder>("TestHolder", {Field("ID", &Holder::ID)});
        reg.AddComponent<Probe>("Probe", {Field("flag", &Probe::flag), Field("count", &Probe::count),
                                          Field("speed", &Probe::speed), Field("label", &Probe::label),
                                          Field("mode", &Probe::mode), Field("offset", &Probe::offset),
                                          Field("where", &Probe::where), Field("tint", &Probe::tint),
                                          Field("range", &Probe::range), Field("ranges", &Probe::ranges),
                                          Field("sprite", &Probe::sprite), Field("id", &Probe::id),
                                          Field("target", &Probe::target), Field("peer", &Probe::peer),
                                          Field("peers", &Probe::peers)});
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("pelomir-tpl-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind, so no stale
        // template is picked up.
        std::filesystem::remove_all(dir);
        Content::Current().SetRoot(dir);
        Write("ids/door", R"({"format":"pelomir-asset/1","type":"TestHolder","fields":{"ID":"door-1"}})");
        // The reference ".#Probe" means a Probe on this template's own root. It must still mean
        // that when the button is nested inside another template.
        Write("templates/button", R"({"format":"pelomir-template/1","root":{"name":"Button",
            "components":[{"type":"Probe","fields":{"label":"inner","peer":{"ref":".#Probe"}}}],
            "children":[{"name":"Label"}]}})");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Turns a content key into a file below the root: "ids/door" becomes ids/door.json. The
    // temporary stream closes at the end of its statement, so the text is flushed before a test
    // loads it.
    void Write(const std::string& key, const std::string& text) {
        auto p = dir / (key + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    TestWorld w;
    std::filesystem::path dir;
};

// Gives a value to each registered Probe field. Door carries two Probes so that the bracketed
// index has something to choose between: it counts from zero, so Door#Probe[1] is the disabled one
// whose count is 2.
const char* FULL = R"({"format":"pelomir-template/1","root":{"name":"Level",
  "transform":{"position":[10,20,0],"rotation":[0,0,90],"scale":[2,2,1]},
  "components":[{"type":"Probe","fields":{
      "flag":true,"count":3,"speed":1.5,"label":"门","mode":"Fast","offset":[1,2],"where":[1,2,3],
      "tint":"#FF000080","range":{"lo":2,"hi":3.5,"tags":["a","b"]},"ranges":[{"lo":1},{"lo":2}],
      "sprite":{"asset":"art/door"},"id":{"asset":"ids/door"},
      "target":{"ref":"Door/Knob"},"peer":{"ref":"Door#Probe[1]"},
      "peers":[{"ref":"Door#Probe"},null,{"ref":"Door#Probe[1]"}]}}],
  "children":[
    {"name":"Door","active":false,"components":[{"type":"Probe","fields":{"count":1}},{"type":"Probe","enabled":false,"fields":{"count":2}}],
     "children":[{"name":"Knob"}]},
    {"template":"templates/button","name":"Ok","active":true,"transform":{"position":[5,0,0]}}
  ]}})";
}  // namespace

TEST_F(Templates, EveryFieldKindReferenceAndNestedInstance) {
    Write("templates/full", FULL);
    auto r = Instantiate("templates/full");
    ASSERT_TRUE(r.ok()) << r.error();
    // The first star opens the result, the second follows the object pointer inside it.
    SceneObject& root = **r;
    auto* p = root.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->label, "门");
    EXPECT_EQ(p->mode, Mode::Fast);
    EXPECT_EQ(p->offset, Vec2(1, 2));
    EXPECT_EQ(p->where, Vec3(1, 2, 3));
    // The last two hex digits of the colour are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->range.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->ranges.size(), 2u);
    EXPECT_EQ(p->ranges[1].lo, 2);
    // No art/door file is written, yet loading succeeds: an asset key field only stores the key,
    // while the id field below loads its asset.
    EXPECT_EQ(p->sprite.key, "art/door");
    ASSERT_TRUE(p->id);
    EXPECT_EQ(p->id->ID, "door-1");
    EXPECT_EQ(p->target.Get(), root.Find("Door/Knob"));
    auto door = root.Find("Door")->GetComponents<Probe>();
    EXPECT_EQ(p->peer.Get(), door[1]);
    EXPECT_EQ(p->peers[0].Get(), door[0]);
    // A null in the list keeps its place as an unset reference, so the entries after it do not
    // shift.
    EXPECT_FALSE(p->peers[1].IsSet());
    EXPECT_TRUE(p->peerSetAtCreate);  // references resolve before any hook runs
    EXPECT_FALSE(door[1]->Enabled());
    EXPECT_FALSE(door[0]->IsCreated());  // Door is inactive
    EXPECT_EQ(root.GetTransform().LocalEulerAngles().z, 90);

    // The name given where the template is nested replaces the template's own name, Button.
    SceneObject* ok = root.Find("Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetComponent<Probe>()->label, "inner");
    EXPECT_EQ(ok->GetComponent<Probe>()->peer.Get(), ok->GetComponent<Probe>());  // relative to its own root
    EXPECT_EQ(ok->GetTransform().LocalPosition().x, 5);
    EXPECT_NE(ok->Find("Label"), nullptr);

    // Settings assets are shared per key.
    auto again = LoadSettingsAsset<Holder>("ids/door");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->get(), p->id.get());
}

TEST_F(Templates, BadInputNamesFileAndPath) {
    // The expected text is a fragment to be found anywhere in the error, so a case may leave out
    // the file name or the start of the path.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"malformed", R"({"format":"pelomir-template/1", "root": {)", "bad.json: malformed JSON"},
        {"no format", R"({"root":{"name":"A"}})", "expected \"format\""},
        {"unknown type", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Nope"}]}})",
         "bad.json: root/components/0/type: unknown component type \"Nope\""},
        {"unknown field", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"cuont":1}}]}})",
         "bad.json: root/components/0/fields/cuont: unknown field of Probe"},
        {"wrong kind", R"({"format":"pelomir-template/1","root":{"name":"A","children":[{"name":"B","components":[{"type":"Probe","fields":{"count":"three"}}]}]}})",
         "bad.json: root/children/0/components/0/fields/count: expected a whole number, got a string"},
        {"fraction into int", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"count":1.5}}]}})",
         "fields/count: expected a whole number"},
        {"bad enum", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"mode":"Medium"}}]}})",
         "unknown member \"Medium\" of Mode (one of: Off, Slow, Fast)"},
        {"dangling ref", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"target":{"ref":"Missing"}}}]}})",
         "fields/target: reference \"Missing\" does not resolve"},
        {"ref without component", R"({"format":"pelomir-template/1","root":{"name":"A","children":[{"name":"B"}],"components":[{"type":"Probe","fields":{"peer":{"ref":"B"}}}]}})",
         "no matching component"},
        {"bad colour", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"tint":"#GG0000"}}]}})",
         "bad hex digit"},
        {"missing asset", R"({"format":"pelomir-template/1","root":{"name":"A","components":[{"type":"Probe","fields":{"id":{"asset":"ids/none"}}}]}})",
         "fields/id: ids/none.json: not found"},
        {"escaping key", R"({"format":"pelomir-template/1","root":{"name":"A","children":[{"template":"../../etc/passwd"}]}})",
         "not a valid content key"},
        {"self include", R"({"format":"pelomir-template/1","root":{"name":"A","children":[{"template":"templates/bad"}]}})",
         "template \"templates/bad\" includes itself"},
        {"unknown object key", R"({"format":"pelomir-template/1","root":{"name":"A","colour":1}})",
         "bad.json: root/colour: unknown object key"},
    };
    for (auto& c : cases) {
        // The self include case names templates/bad in its own text, so this key cannot be changed
        // here alone.
        Write("templates/bad", c.text);
        // The cases share one key, so a cached copy of the previous text could otherwise be used
        // for this one.
        Content::Current().ClearCache();
        auto r = Instantiate("templates/bad");
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().find(c.expected), std::string::npos) << c.name << ": " << r.error();
    }
    EXPECT_EQ(w.GetWorld().RootCount(), 0u);  // nothing half-built is left in the scene
}

TEST_F(Templates, CloneCopiesFieldsAndRemapsInternalReferences) {
    Write("templates/full", FULL);
    auto outside = &w.Create("Outside");
    auto r = Instantiate("templates/full");
    ASSERT_TRUE(r.ok()) << r.error();
    auto* p = (*r)->GetComponent<Probe>();
    // Redirects the reference from Door/Knob, inside the subtree, to an object the clone does not
    // copy.
    p->target = Ref<SceneObject>(outside);
    // The file says 3, so finding 42 in the copy proves that it was made from the live object, not
    // by loading the template again.
    p->count = 42;
    auto copy = Clone(**r);
    ASSERT_TRUE(copy.ok()) << copy.error();
    auto* q = (*copy)->GetComponent<Probe>();
    EXPECT_EQ(q->count, 42);
    EXPECT_EQ(q->label, "门");
    EXPECT_EQ(q->target.Get(), outside);  // outside the subtree: same target
    EXPECT_EQ(q->peer.Get(), (*copy)->Find("Door")->GetComponents<Probe>()[1]);  // inside: the copy's
    // Equal pointers: the copy shares the settings asset instead of duplicating it.
    EXPECT_EQ(q->id.get(), p->id.get());
    EXPECT_FALSE((*copy)->Find("Door")->ActiveSelf());
}

TEST_F(Templates, SettingsAssetErrors) {
    Write("ids/wrong", R"({"format":"pelomir-asset/1","type":"TestHolder","fields":{"ID":5}})");
    // The type name is already unknown, so the file needs no fields to fail.
    Write("ids/unknown", R"({"format":"pelomir-asset/1","type":"Nope"})");
    auto a = LoadSettingsAsset<Holder>("ids/wrong");
    ASSERT_FALSE(a.ok());
    // Paths in a settings asset start at fields, whereas those in a template start at root.
    EXPECT_NE(a.error().find("ids/wrong.json: fields/ID: expected a string, got a number"), std::string::npos) << a.error();
    auto b = LoadSettingsAsset<Holder>("ids/unknown");
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.error().find("unknown settings asset type \"Nope\""), std::string::npos) << b.error();
}
