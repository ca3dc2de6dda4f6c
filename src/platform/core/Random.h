#pragma once
// The game's one random source, seeded once (--seed) so shuffles replay exactly.
#include <cstdint>
#include <random>

namespace pelomir::platform {

class Random {
public:
    static Random& Current();
    Random() : engine_(0x5eed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // [lo, hi] inclusive.
    int Range(int lo, int hi) { return lo >= hi ? lo : std::uniform_int_distribution<int>(lo, hi)(engine_); }
    // [0, 1)
    float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace pelomir::platform
