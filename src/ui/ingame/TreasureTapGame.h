#pragma once
// The chest's tapping game: taps in 15 seconds fill a gauge, and the fill decides the
// keys won. Counters start afresh with each first tap on the chest.
#include <algorithm>
#include <cstdint>

namespace pelomir {

struct TreasureTapGame {
    static constexpr int32_t SECONDS = 15;
    // Eight first-time clears fill the chest gauge.
    static constexpr int32_t CLEARS_PER_CHEST = 8;

    int32_t counter = 1;
    float max = 200;
    int32_t keyCounter = 1;
    int32_t timeCounter = SECONDS;

    void Start() {
        counter = 1;
        keyCounter = 1;
        timeCounter = SECONDS;
    }
    void Tap() { ++counter; }
    // The gauge image clamps its fill to 1.
    float Fill() const { return std::clamp(static_cast<float>(counter) / max, 0.0f, 1.0f); }
    // When the time is up: the keys read from the gauge (strictly above each mark).
    int32_t Finish() { return keyCounter = KeysForFill(Fill()); }

    static int32_t KeysForFill(float fill) {
        if (fill > 0.88f) return 4;
        if (fill > 0.71f) return 3;
        if (fill > 0.45f) return 2;
        return 1;
    }
    // The chest gauge for a treasure counter (which may have run past eight).
    static float GaugeFill(int32_t treasureCounter) {
        return static_cast<float>(std::clamp(treasureCounter, 0, CLEARS_PER_CHEST)) / CLEARS_PER_CHEST;
    }
};

}  // namespace pelomir
