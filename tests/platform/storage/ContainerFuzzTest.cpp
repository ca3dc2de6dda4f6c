// Bounded fuzzing of the save-file loader: random bytes, and valid files mutated in
// the ways storage fails (flips, cuts, splices, header fields). Every input must end
// in a value or a clear error, quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <random>

#include "platform/storage/SaveFile.h"

using namespace pelomir::platform::storage;

namespace {

std::string Mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    switch (pick(6)) {
        case 0:  // flip bits
            for (size_t i = 0, n = 1 + pick(4); i < n && !s.empty(); ++i) s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
            break;
        case 1: s.resize(pick(s.size() + 1)); break;
        case 2: s.insert(pick(s.size() + 1), std::string(1 + pick(32), static_cast<char>(pick(256)))); break;
        case 3:  // overwrite a header field with an extreme value
            if (s.size() >= 48) {
                size_t at = std::vector<size_t>{8, 44}[pick(2)];
                for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(pick(2) ? 0xff : 0x00);
            }
            break;
        case 4: s = s.substr(pick(s.size() + 1)) + s.substr(0, pick(s.size() + 1)); break;
        default: s.erase(pick(s.size() + 1), pick(16)); break;
    }
    return s;
}

TEST(SaveContainerFuzz, LoaderNeverCrashesAndExplainsEveryRefusal) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto keys = FileKeys::Derive("pw", std::vector<uint8_t>(16, 3));
    std::vector<std::string> seeds = {
        EncodeContainer({}, keys),
        EncodeContainer({{"sys", R"({"KC":"QUJD"})"}, {"data_1", "{}"}}, keys),
        EncodeContainer({{std::string(200, 'k'), std::string(3000, 'v')}}, keys),
    };
    std::optional<FileKeys> cache = keys;  // mutations that keep the salt skip the KDF
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int cases = 0, accepted = 0;
    while (cases < 50000 && std::chrono::steady_clock::now() < deadline) {
        std::string input;
        if (cases % 4 == 0) {
            input.resize(std::uniform_int_distribution<size_t>(0, 400)(rng));
            for (auto& c : input) c = static_cast<char>(rng());
            if (cases % 8 == 0 && input.size() >= 8) input.replace(0, 8, "PLMRSAVE");
        } else {
            input = Mutate(seeds[static_cast<size_t>(cases) % seeds.size()], rng);
        }
        auto r = DecodeContainer(input, "pw", &cache);
        if (r.ok()) {
            // Only a mutation that changed nothing may pass the MAC.
            EXPECT_NE(std::find(seeds.begin(), seeds.end(), input), seeds.end());
            ++accepted;
        } else {
            EXPECT_FALSE(r.error().empty());
        }
        auto p = DecodePayload(input);
        if (!p.ok()) {
            EXPECT_FALSE(p.error().empty());
        }
        ++cases;
    }
    EXPECT_GT(cases, 1000);
    RecordProperty("cases", cases);
    RecordProperty("accepted", accepted);
}

}  // namespace
