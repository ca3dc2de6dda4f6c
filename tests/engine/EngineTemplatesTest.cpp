/*
 * Instantiates the example templates in a headless world, steps it frame by frame and compares the
 * node signals that come out with an expected sequence. Each test first calls Name, which loads
 * the ID assets and maps their raw ids to asset names. Named then rewrites the recorded log with
 * that map, so expectations can be read without the ids.
 */
#include <gtest/gtest.h>

#include <map>

#include "NodeFixture.h"
#include "engine/EngineTypes.h"
#include "platform/core/Template.h"

namespace pelomir::testing {
namespace {

// The example levels of content/templates/examples, loaded and played headless.
struct ExampleTemplates : ::testing::Test {
    TestWorld world;
    SignalLog signals;
    std::map<std::string, std::string> names;  // signal id -> asset name

    ExampleTemplates() { RegisterEngineTypes(platform::TypeRegistry::Global()); }
    void Name(std::initializer_list<const char*> keys) {
        for (const char* k : keys) {
            // A failed ASSERT leaves only this helper, not the calling test, so later signals
            // would keep their raw ids.
            auto id = platform::LoadSettingsAsset<NCIdHolder>(std::string("ids/examples/") + k);
            ASSERT_TRUE(id) << id.error();
            names[(*id)->ID] = k;
        }
    }
    // The signals with ids replaced by asset names.
    std::string Named() const {
        std::string out = signals.Joined();
        // Each id is replaced until it is no longer found, so an id must not be empty or occur
        // inside its own asset name, or the loop would not end.
        for (auto& [id, name] : names)
            for (size_t p; (p = out.find(id)) != std::string::npos;) out.replace(p, id.size(), name);
        return out;
    }
};

TEST_F(ExampleTemplates, NodeChainWithSignals) {
    Name({"chain_start", "chain_step1", "chain_step2", "chain_side", "chain_follower"});
    auto root = platform::Instantiate("templates/examples/node_chain");
    ASSERT_TRUE(root) << root.error();
    // Instantiating alone signals nothing; the nodes start with the first Step.
    EXPECT_EQ(Named(), "");
    world.Step();
    EXPECT_EQ(
        Named(),
        "Start(chain_start) Start(chain_step1) Start(chain_step2) Start(chain_side) Complete(chain_side) "
        "Complete(chain_step2) Complete(chain_step1) Complete(chain_start) "
        "Start(chain_follower) Complete(chain_follower)");
}

TEST_F(ExampleTemplates, QueueDemo) {
    Name({"queue_opener", "queue_dropped", "queue_queued", "queue_free", "queue_jumper", "queue_last"});
    auto root = platform::Instantiate("templates/examples/queue_demo");
    ASSERT_TRUE(root) << root.error();
    world.Step();
    EXPECT_EQ(Named(),
              "Start(queue_opener) Start(queue_free) Complete(queue_free) Complete(queue_opener) "
              "Start(queue_jumper) Complete(queue_jumper) Start(queue_queued) Complete(queue_queued)");
    world.Step();
    // If queue_last never started, find returns npos and substr throws, which also fails the test.
    EXPECT_EQ(Named().substr(Named().find("Start(queue_last)")), "Start(queue_last) Complete(queue_last)");
}

}  // namespace
}  // namespace pelomir::testing
