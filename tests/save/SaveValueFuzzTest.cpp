// Bounded fuzzing of the per-value decoder: random texts, mutated stored values, and
// valid ciphertexts of mangled JSON read as every stored type. Each read returns a
// value or throws pelomir::Error; nothing else escapes, nothing crashes or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "save/SaveFixture.h"
#include "save/SaveValue.h"

using namespace pelomir;

namespace {

using SaveValueFuzz = pelomir::testing::SaveFixture;

const char* const JSON_SEEDS[] = {"5", "[1,2,3]", "[[1],[2,3]]", "true", "0.25", "\"2023-11-14T22:13:20.123Z\"",
                                  "{\"a\":1}", "\"中文\"", "null", "[true,false]", "-2147483649", "1e400",
                                  "\"2023-02-30T10:00:00+08:00\""};
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

std::string StoredText(std::mt19937& rng, int kind) {
    std::string text;
    if (kind == 0) {  // random Base64-looking text
        text.resize(rng() % 64);
        for (auto& c : text) c = ALPHABET[rng() % 65];
    } else if (kind == 1) {  // a stored value with one character changed
        text = SaveHandler::EncryptString(JSON_SEEDS[rng() % std::size(JSON_SEEDS)], "v");
        text[rng() % text.size()] = ALPHABET[rng() % 65];
    } else {  // a sound ciphertext of mangled JSON
        std::string json = JSON_SEEDS[rng() % std::size(JSON_SEEDS)];
        json[rng() % json.size()] = static_cast<char>(rng() % 256);
        if (rng() % 4 == 0) json.resize(rng() % (json.size() + 1));
        text = SaveHandler::EncryptString(json, "v");
    }
    return text;
}

template <class T>
void ReadAs(const std::string& json) {
    try {
        (void)save_detail::FromJson<T>(json, "v");
    } catch (const Error&) {
    }
}

TEST_F(SaveValueFuzz, DecoderReturnsOrRaisesACleanError) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    SaveHandler::Initialize();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int cases = 0;
    for (; cases < 30000 && std::chrono::steady_clock::now() < deadline; ++cases) {
        std::string json;
        try {
            json = SaveHandler::DecryptString(StoredText(rng, cases % 3), "v");
        } catch (const Error&) {
            continue;
        }
        // The same path GetSystemData takes after decrypting.
        ReadAs<int32_t>(json);
        ReadAs<bool>(json);
        ReadAs<float>(json);
        ReadAs<SaveDateTime>(json);
        ReadAs<std::vector<int32_t>>(json);
        ReadAs<std::vector<bool>>(json);
        ReadAs<std::vector<std::vector<int32_t>>>(json);
        ReadAs<std::set<int32_t>>(json);
        ReadAs<std::string>(json);
    }
    EXPECT_GT(cases, 500);
}

TEST_F(SaveValueFuzz, DamagedEntriesInASoundFileRaiseOnReadAndStartUpGoesOn) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    SaveHandler::Initialize();  // builds the IV EncryptString needs
    auto keys = platform::storage::FileKeys::Derive("pelomir", std::vector<uint8_t>(16, 9));
    for (int i = 0; i < 40; ++i) {
        nlohmann::json sys = {{"v", StoredText(rng, i % 3)}, {"ExistSlots", StoredText(rng, i % 3)}};
        // Every few rounds the entry itself is not the object we write.
        std::string entry = i % 5 == 4 ? std::string("[") : sys.dump();
        std::ofstream(File(), std::ios::binary | std::ios::trunc)
            << platform::storage::EncodeContainer({{"sys", entry}, {"data_1", i % 2 ? "{\"x\":{}}" : "{}"}}, keys);
        Restart();
        ASSERT_TRUE(SaveHandler::IsSystemDataLoaded());
        try {
            (void)SaveHandler::GetSystemData<int32_t>("v", 0);
        } catch (const Error&) {
        }
        try {
            SaveHandler::LoadTempData(1);
        } catch (const Error&) {
        }
    }
}

}  // namespace
