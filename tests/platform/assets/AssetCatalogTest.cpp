/*
 * Drives the shared asset catalogue through the frames of a test world, with a temporary folder as
 * the content root. A test asks for an asset by key, steps the world so the load can complete,
 * then reads the result or the error from its handle. The catalogue counts references per key, so
 * tests release handles to see an entry dropped or a failure forgotten. The fixture writes one
 * good template and one good settings asset; tests that need a broken or late file write it
 * themselves.
 */
#include "platform/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Template.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TempDir;
using pelomir::testing::TestWorld;

namespace {

struct Tag : SettingsAsset {
    std::string ID;
};
// Registered as a type but never written to a file, so that a load can ask for the wrong type on a
// key that holds a CatalogTag.
struct Other : SettingsAsset {};
// Not a settings asset, so the test that loads it registers a loader of its own first.
struct Picture {
    std::string from;
};

struct AssetCatalogTest : ::testing::Test {
    TestWorld w;
    TempDir dir;
    // Declared after the world, so the world is already constructed when the current catalogue is
    // looked up.
    AssetCatalog& cat = AssetCatalog::Current();
    AssetCatalogTest() {
        // The root must be set before a load, because keys are resolved under it: "ids/door" is
        // read from ids/door.json in the temporary folder.
        Content::Current().SetRoot(dir.Path());
        TypeRegistry::Global().AddAsset<Tag>("CatalogTag", {Field("ID", &Tag::ID)});
        TypeRegistry::Global().AddAsset<Other>("CatalogOther", {});
        Write("templates/box", R"({"format":"pelomir-template/1","root":{"name":"Box","children":[{"name":"Lid"}]}})");
        Write("ids/door", R"({"format":"pelomir-asset/1","type":"CatalogTag","fields":{"ID":"door-1"}})");
    }
    void Write(const std::string& key, const std::string& text) {
        auto p = dir / (key + ".json");
        // Keys contain slashes, and an output stream does not create folders, so without this the
        // write would fail silently.
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a later load reads it.
        std::ofstream(p) << text;
    }
};

}  // namespace

TEST_F(AssetCatalogTest, TemplateCompletesOnALaterFrameAndInstantiates) {
    auto h = cat.LoadAssetAsync<TemplateAsset>("templates/box");
    int calls = 0;
    h.OnCompleted([&] { ++calls; });
    EXPECT_FALSE(h.IsDone());
    EXPECT_FALSE(h.Get().ok()) << "still loading is not a success";
    w.Step();
    ASSERT_TRUE(h.IsDone());
    ASSERT_TRUE(h.Succeeded()) << h.Error();
    EXPECT_EQ(h.Progress(), 1.0f);
    EXPECT_EQ(calls, 1);
    auto obj = (*h.Get())->Instantiate();
    ASSERT_TRUE(obj.ok()) << obj.error();
    EXPECT_NE((*obj)->Find("Lid"), nullptr);

    // A second load of a loaded key still waits a frame, and shares the asset.
    auto again = cat.LoadAssetAsync<TemplateAsset>("templates/box");
    EXPECT_FALSE(again.IsDone());
    w.Step();
    // Compares pointers: both handles hold the same object, not two equal copies.
    EXPECT_EQ(*again.Get(), *h.Get());
    EXPECT_EQ(cat.ReferenceCount("templates/box"), 2);
    again.Release();
    again.Release();  // once per handle
    EXPECT_EQ(cat.ReferenceCount("templates/box"), 1);
    // Releasing by key drops the one reference that h still stands for, so the count goes from 1
    // to 0 and the entry goes with it.
    cat.Release("templates/box");
    EXPECT_EQ(cat.EntryCount(), 0u);
}

TEST_F(AssetCatalogTest, FailuresAreErrorsNamingTheKey) {
    // Valid JSON with the format of a settings asset, so the load gets past parsing and fails on
    // not being a template.
    Write("templates/broken", R"({"format":"pelomir-asset/1","type":"CatalogTag"})");
    cat.RegisterLoader<Picture>([](const std::string& key) -> pelomir::Result<std::shared_ptr<Picture>> {
        if (key == "art/null") return std::shared_ptr<Picture>();
        if (key == "art/throws") throw std::runtime_error("decoder fell over");
        return std::make_shared<Picture>(Picture{key});
    });
    // The argument is evaluated before the body runs, so the load is already requested when the
    // single step completes it. The handle type is generic because each call asks for a different
    // asset type.
    auto errorOf = [&](auto handle) {
        w.Step();
        EXPECT_TRUE(handle.IsDone());
        EXPECT_FALSE(handle.Succeeded());
        EXPECT_FALSE(handle.Get().ok());
        return handle.Error();
    };
    EXPECT_NE(errorOf(cat.LoadAssetAsync<TemplateAsset>("templates/missing")).find("templates/missing"), std::string::npos);
    EXPECT_NE(errorOf(cat.LoadAssetAsync<TemplateAsset>("templates/broken")).find("not an object template"), std::string::npos);
    EXPECT_NE(errorOf(cat.LoadAssetAsync<Picture>("art/null")).find("art/null"), std::string::npos);
    EXPECT_NE(errorOf(cat.LoadAssetAsync<Picture>("art/throws")).find("decoder fell over"), std::string::npos);
    EXPECT_NE(errorOf(cat.LoadAssetAsync<int>("art/x")).find("nothing can load"), std::string::npos);
    EXPECT_NE(errorOf(cat.LoadAssetAsync<Other>("ids/door")).find("is a CatalogTag"), std::string::npos);
    auto ok = cat.LoadAssetAsync<Picture>("art/cat");
    w.Step();
    EXPECT_EQ((*ok.Get())->from, "art/cat");
    EXPECT_TRUE(w.Log().Contains("templates/missing"));
}

TEST_F(AssetCatalogTest, FailedLoadIsRetriedAfterRelease) {
    auto first = cat.LoadAssetAsync<Tag>("ids/late");
    w.Step();
    EXPECT_FALSE(first.Succeeded());
    Write("ids/late", R"({"format":"pelomir-asset/1","type":"CatalogTag","fields":{"ID":"late-1"}})");
    // The file exists now, but first still holds the failed entry, so this request joins it
    // instead of reading the disk again. Only when both handles are released does the next load
    // start afresh.
    auto second = cat.LoadAssetAsync<Tag>("ids/late");
    w.Step();
    EXPECT_FALSE(second.Succeeded()) << "still referenced: the failure is what the catalogue holds";
    first.Release();
    second.Release();
    auto third = cat.LoadAssetAsync<Tag>("ids/late");
    w.Step();
    ASSERT_TRUE(third.Succeeded()) << third.Error();
    EXPECT_EQ((*third.Get())->ID, "late-1");
}

TEST_F(AssetCatalogTest, ReleasingAPendingLoadAbandonsIt) {
    auto h = cat.LoadAssetAsync<Tag>("ids/door");
    bool called = false;
    h.OnCompleted([&] { called = true; });
    h.Release();
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.Succeeded());
    EXPECT_EQ(cat.EntryCount(), 0u);
    // Steps past the frame in which the load would have completed, so a stray callback would show.
    w.Step(2);
    EXPECT_FALSE(called) << "an abandoned load calls nobody back";
    // Typed and untyped asks of one settings asset share it.
    auto typed = cat.LoadAssetAsync<Tag>("ids/door");
    auto plain = cat.LoadAssetAsync<SettingsAsset>("ids/door");
    w.Step();
    EXPECT_EQ(std::static_pointer_cast<SettingsAsset>(*typed.Get()), *plain.Get());
    EXPECT_EQ(cat.ReferenceCount("ids/door"), 2);
}

TEST_F(AssetCatalogTest, CompletionHandlersMayLoadAndRelease) {
    auto a = cat.LoadAssetAsync<TemplateAsset>("templates/box");
    AssetHandle<Tag> b;
    a.OnCompleted([&] {
        // Changes the catalogue from inside a completion: one entry goes and another is added
        // while completions are being delivered. The new request waits for the following frame,
        // which is why b is valid but not done after the first step.
        a.Release();
        b = cat.LoadAssetAsync<Tag>("ids/door");
    });
    w.Step();
    EXPECT_TRUE(b.Valid());
    EXPECT_FALSE(b.IsDone());
    w.Step();
    EXPECT_TRUE(b.Succeeded());
    EXPECT_FALSE(cat.IsLoaded("templates/box"));
    EXPECT_TRUE(cat.IsLoaded("ids/door"));
}
