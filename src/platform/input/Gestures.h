#pragma once
// The touch-gesture recogniser: tap, hold, swipe with direction, two-finger rotate and
// pinch, read from the frame's touch list. GestureTracker is the plain recogniser
// (feed it touch lists); the *Gesture components run one over Input each frame while
// enabled and raise their notices. Screen coordinates are canvas pixels, y down;
// rotations are counter-clockwise positive as seen on the screen.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/input/Input.h"

namespace pelomir::platform {

class TypeRegistry;

enum class SwipeDirection { Left, Right, Up, Down };

struct GestureSettings {
    float tapMaxSeconds = 0.3f;
    float tapMaxMove = 20;         // px; beyond this a press is a drag, not a tap or hold
    float holdSeconds = 0.5f;
    float swipeMinDistance = 80;   // px
    float swipeMaxSeconds = 0.5f;
    float twoFingerMinSpan = 10;   // px between the fingers before angles mean anything
};

struct SwipeInfo {
    SwipeDirection direction;
    Vec2 from, to;
    float seconds;
    Vec2 velocity;  // px per second
};

struct TwoFingerInfo {
    Vec2 centre;
    float rotationStep = 0;   // radians since the previous frame
    float rotationTotal = 0;  // radians since both fingers were down
    float scaleStep = 1;      // span now / span in the previous frame
    float scaleTotal = 1;     // span now / span at the start
};

class GestureTracker {
public:
    explicit GestureTracker(GestureSettings settings = {}) : settings_(settings) {}
    GestureSettings& Settings() { return settings_; }

    // One frame of touches at unscaled time `now`.
    void Update(const std::vector<Touch>& touches, double now);

    Signal<Vec2>& Tapped() { return tapped_; }
    Signal<Vec2>& HoldBegan() { return holdBegan_; }
    Signal<Vec2>& HoldEnded() { return holdEnded_; }
    Signal<const SwipeInfo&>& Swiped() { return swiped_; }
    Signal<const TwoFingerInfo&>& TwoFingerBegan() { return twoBegan_; }
    Signal<const TwoFingerInfo&>& TwoFingerMoved() { return twoMoved_; }  // each frame either changes
    Signal<const TwoFingerInfo&>& TwoFingerEnded() { return twoEnded_; }

    bool Holding() const { return holding_; }
    bool TwoFingersDown() const { return two_.has_value(); }
    const TwoFingerInfo& LastTwoFinger() const { return last_; }

    static SwipeDirection DirectionOf(Vec2 delta);

private:
    struct Single {
        int id;
        Vec2 start;
        double began;
        float maxMove = 0;
        bool spoiled = false;  // a second finger joined
    };
    struct Pair {
        int a, b;
        float startSpan, prevSpan, prevAngle, total;
    };
    GestureSettings settings_;
    std::optional<Single> single_;
    bool holding_ = false;
    std::optional<Pair> two_;
    TwoFingerInfo last_;
    Signal<Vec2> tapped_, holdBegan_, holdEnded_;
    Signal<const SwipeInfo&> swiped_;
    Signal<const TwoFingerInfo&> twoBegan_, twoMoved_, twoEnded_;
};

// Base of the recogniser components: runs a tracker over Input while active and enabled.
class GestureComponent : public Component {
public:
    GestureSettings settings;
    GestureTracker& Tracker() { return tracker_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Wire(GestureTracker&) {}
    virtual bool TwoFingers() const { return false; }

private:
    GestureTracker tracker_;
    Connection connection_;
    bool wired_ = false;
};

class TapGesture : public GestureComponent {
public:
    Signal<Vec2> OnTap;
    int TapCount() const { return count_; }

protected:
    void Wire(GestureTracker& t) override;

private:
    int count_ = 0;
};

class HoldGesture : public GestureComponent {
public:
    Signal<Vec2> OnHoldBegan, OnHoldEnded;
    bool IsHolding() { return Tracker().Holding(); }

protected:
    void Wire(GestureTracker& t) override;
};

class SwipeGesture : public GestureComponent {
public:
    Signal<const SwipeInfo&> OnSwipe;
    std::optional<SwipeInfo> LastSwipe() const { return last_; }

protected:
    void Wire(GestureTracker& t) override;

private:
    std::optional<SwipeInfo> last_;
};

// Rotate and pinch share the two-finger tracking; each raises its own notice only when
// its own quantity changed.
class RotateGesture : public GestureComponent {
public:
    Signal<const TwoFingerInfo&> OnRotate;
    float LastRotationStep() const { return step_; }  // radians
    float TotalRotation() const { return total_; }

protected:
    void Wire(GestureTracker& t) override;
    bool TwoFingers() const override { return true; }

private:
    float step_ = 0, total_ = 0;
};

class PinchGesture : public GestureComponent {
public:
    Signal<const TwoFingerInfo&> OnPinch;
    float LastScaleStep() const { return step_; }
    float TotalScale() const { return total_; }

protected:
    void Wire(GestureTracker& t) override;
    bool TwoFingers() const override { return true; }

private:
    float step_ = 1, total_ = 1;
};

void RegisterInputTypes(TypeRegistry& registry);

}  // namespace pelomir::platform
