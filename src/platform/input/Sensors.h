#pragma once
// The phone's motion sensors and screen brightness, simulated on the desktop.
//
// Acceleration is in units of standard gravity in device coordinates: x towards the
// right edge, y towards the top edge; z is about -1 lying face up and +1 face down,
// y about -1 held upright and +1 upside down, x grows as the right edge goes down.
// The simulated phone starts lying face up, (0, 0, -1). The attitude is the rotation
// from that rest pose; everything follows from a roll (about the long axis, right edge
// down is positive), a pitch (top edge up is positive) and a turned-over flag.
//
// Keys: arrows tilt while held and spring back when released, Q/E turn the phone
// about the screen's axis (steering-wheel style; stays where left), F turns it over,
// S shakes it, B/N lower/raise the brightness. Scripts and tests use the setters.
#include <optional>

#include "platform/core/Math.h"

namespace pelomir::platform {

enum class SensorKey { Left, Right, Up, Down, TurnLeft, TurnRight, Flip, Shake, BrightnessDown, BrightnessUp };

class Sensors {
public:
    static Sensors& Current();  // the Input service's sensors

    static constexpr float KEY_TILT_RATE = 90.0f;     // degrees per second while an arrow is held
    static constexpr float KEY_TILT_MAX = 80.0f;      // degrees
    static constexpr float SPRING_BACK_RATE = 180.0f;  // degrees per second towards level
    static constexpr float SHAKE_SECONDS = 0.3f;
    static constexpr float SHAKE_KEY_STRENGTH = 0.6f;  // g
    static constexpr float SHAKE_HZ = 10.0f;
    static constexpr int BRIGHTNESS_KEY_STEP = 16;     // of 255

    // Readings. Reading marks the sensors as used, so the window shows the device strip.
    Vec3 Acceleration() const;
    Quat Attitude() const;
    Vec3 RotationRate() const;  // degrees per second about x, y, z, over the last frame
    // The system brightness setting / 256 (0..0.996); empty where it cannot be read.
    std::optional<float> Brightness() const;
    std::optional<int> BrightnessSetting() const;

    // The device strip: whether a level has read a sensor, and the state to draw.
    bool InUse() const { return usedMotion_ || usedBrightness_; }
    void MarkUsed() const { usedMotion_ = true; }
    // Which readings a level took: the strip names only the keys that matter to it.
    bool UsesMotion() const { return usedMotion_; }
    bool UsesBrightness() const { return usedBrightness_; }
    struct View {
        Vec3 acceleration;
        float roll, pitch;  // degrees
        bool faceDown;
        bool shaking;
        std::optional<float> brightness;
        float yaw = 0;  // degrees about the screen's axis
    };
    View Snapshot() const;

    // Injection. SetTilt points the phone so that the acceleration has the direction
    // of `acceleration`; it is held for holdSeconds (negative = until changed) and
    // then springs back to level.
    void SetTilt(Vec3 acceleration, float holdSeconds = -1);
    void SetAngles(float rollDegrees, float pitchDegrees, float holdSeconds = -1);
    void SetYaw(float degrees) { yaw_ = WrapAngle(degrees); }
    float Yaw() const { return yaw_; }
    // The desktop has a gyroscope; a test may take it away to reach fallbacks.
    bool SupportsGyroscope() const { return gyroscope_; }
    // As on a phone, the gyroscope reports nothing until someone turns it on: until
    // then the attitude reads level. A level that reads it turns it on itself.
    void EnableGyroscope(bool on = true) { gyroscopeOn_ = on; }
    bool GyroscopeEnabled() const { return gyroscopeOn_; }
    void SetSupportsGyroscope(bool has) { gyroscope_ = has; }
    void SetFaceDown(bool faceDown);
    void TurnOver() { SetFaceDown(!faceDown_); }
    bool FaceDown() const { return faceDown_; }
    // Adds a back-and-forth jolt of `strength` g on x and y for `seconds`.
    void Shake(float strength, float seconds = SHAKE_SECONDS);
    void SetBrightness(float value01);
    void SetBrightnessSetting(int value0to255);
    void SetBrightnessAvailable(bool available) { brightnessAvailable_ = available; }
    // A raw reading in place of the simulated pose (tests: noisy or out-of-range values
    // a real device gives); empty goes back to the simulation.
    void SetRawAcceleration(std::optional<Vec3> reading) { raw_ = reading; }
    // A raw brightness setting, unclamped: some phones count past 255 (0..1023 and more).
    void SetRawBrightnessSetting(std::optional<int> setting) { rawBrightness_ = setting; }
    // Back to lying face up, level, no shake, gyroscope off (brightness kept).
    void Reset();

    // Desktop keys; repeats are ignored.
    void KeyDown(SensorKey key);
    void KeyUp(SensorKey key);
    void ReleaseAllKeys();

    // Called once per frame by Input.
    void Advance(float dt, double now);

private:
    Vec3 ComputeAcceleration() const;

    static constexpr float KEY_TURN_RATE = 90.0f;  // degrees per second while Q/E is held
    float roll_ = 0, pitch_ = 0, yaw_ = 0;
    bool turnLeft_ = false, turnRight_ = false;
    bool gyroscope_ = true;
    bool gyroscopeOn_ = false;
    bool faceDown_ = false;
    float hold_ = 0;         // seconds an injected tilt stays before springing back
    bool holdForever_ = false;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    float shakeStrength_ = 0;
    double shakeStart_ = 0, shakeEnd_ = 0;
    bool shakePending_ = false;
    float shakeSeconds_ = 0;
    double now_ = 0;
    Vec3 shakeOffset_;
    Vec3 rate_;
    int brightness_ = 128;
    bool brightnessAvailable_ = true;
    std::optional<Vec3> raw_;
    std::optional<int> rawBrightness_;
    mutable bool usedMotion_ = false;
    mutable bool usedBrightness_ = false;
};

}  // namespace pelomir::platform
