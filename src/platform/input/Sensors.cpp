/*
 * Keeps a simulated phone pose as roll, pitch, yaw and a turned-over flag, and derives each motion
 * reading from it. Setters and keys change that state between frames, and Advance then moves it on
 * by one frame: held keys, spring-back, shake and rotation rate. A new pose therefore shows in the
 * acceleration at once, while a shake waits for the next Advance. The public readings also mark
 * the sensors as used, which Snapshot avoids.
 */
#include "platform/input/Sensors.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace pelomir::platform {

namespace {
// The min and max stop the step at the target, so it can't overshoot: 1 degree with a step of 3
// towards 0 gives max(-2, 0) = 0.
float Towards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}
}  // namespace

Sensors& Sensors::Current() { return Input::Current().GetSensors(); }

Quat Sensors::Attitude() const {
    // Marked before the early return, so an attempt to read counts as use even when the gyroscope
    // is off.
    usedMotion_ = true;
    if (!gyroscopeOn_ || !gyroscope_) return {};
    Quat q = Quat::AngleAxis(pitch_, {1, 0, 0}) * Quat::AngleAxis(roll_, {0, 1, 0});
    if (faceDown_) q = q * Quat::AngleAxis(180, {0, 1, 0});
    return q * Quat::AngleAxis(yaw_, {0, 0, 1});
}

Vec3 Sensors::ComputeAcceleration() const {
    // A raw reading replaces everything, the shake offset included.
    if (raw_) return *raw_;
    // Gravity of the rest pose seen from the turned device.
    float r = (roll_ + (faceDown_ ? 180.0f : 0.0f)) * DEG2RAD, p = pitch_ * DEG2RAD;
    // Flat gives (0, 0, -1), roll 90 gives (1, 0, 0) and pitch 90 gives (0, -1, 0), up to
    // rounding. Face down adds half a turn to the roll, which flips z to +1.
    Vec3 g{std::sin(r) * std::cos(p), -std::sin(p), -std::cos(r) * std::cos(p)};
    if (yaw_ != 0) {  // turning about the screen's axis turns x and y under gravity
        // Gravity turns the opposite way to the phone in device coordinates, hence the minus. Held
        // upright, (0, -1, 0) with yaw 90 becomes (-1, 0, 0): the left edge now points down.
        float y = -yaw_ * DEG2RAD;
        g = {g.x * std::cos(y) - g.y * std::sin(y), g.x * std::sin(y) + g.y * std::cos(y), g.z};
    }
    return g + shakeOffset_;
}

Vec3 Sensors::Acceleration() const {
    usedMotion_ = true;
    return ComputeAcceleration();
}

Vec3 Sensors::RotationRate() const {
    usedMotion_ = true;
    return rate_;
}

std::optional<int> Sensors::BrightnessSetting() const {
    usedBrightness_ = true;
    if (!brightnessAvailable_) return std::nullopt;
    // The raw setting is passed on unclamped, so callers must accept values above 255.
    return rawBrightness_ ? *rawBrightness_ : brightness_;
}

std::optional<float> Sensors::Brightness() const {
    auto s = BrightnessSetting();
    if (!s) return std::nullopt;
    // The factor is 1/256: a setting of 128 reads 0.5, and a raw setting of 1023 reads almost 4.
    return static_cast<float>(*s) * 0.00390625f;
}

Sensors::View Sensors::Snapshot() const {
    // A shake counts from the moment it is asked for, before Advance has given it an end time.
    View v{ComputeAcceleration(), roll_, pitch_, faceDown_, now_ < shakeEnd_ || shakePending_, std::nullopt, yaw_};
    if (brightnessAvailable_) v.brightness = static_cast<float>(brightness_) * 0.00390625f;
    return v;
}

void Sensors::SetAngles(float rollDegrees, float pitchDegrees, float holdSeconds) {
    roll_ = WrapAngle(rollDegrees);
    pitch_ = std::clamp(pitchDegrees, -90.0f, 90.0f);
    // A hold of 0 is not "forever": the pose springs back from the next Advance on.
    holdForever_ = holdSeconds < 0;
    hold_ = holdForever_ ? 0 : holdSeconds;
}

void Sensors::SetTilt(Vec3 a, float holdSeconds) {
    float len = a.Length();
    if (len < 1e-6f) return;  // no direction: nothing to point at
    a = a / len;
    // Roll covers the full circle by itself, so the flag must be cleared or the half turn would
    // count twice. Straight up, (0, 0, 1), becomes roll 180.
    faceDown_ = false;
    // Inverts the formulas in ComputeAcceleration for yaw 0. The clamp keeps a rounding error just
    // past 1 from making asin return NaN.
    SetAngles(std::atan2(a.x, -a.z) * RAD2DEG, std::asin(std::clamp(-a.y, -1.0f, 1.0f)) * RAD2DEG, holdSeconds);
}

void Sensors::SetFaceDown(bool faceDown) { faceDown_ = faceDown; }

// Only records the request, because the start time is known in Advance. A second call before then
// replaces the first.
void Sensors::Shake(float strength, float seconds) {
    shakeStrength_ = strength;
    shakeSeconds_ = seconds;
    shakePending_ = true;
}

void Sensors::SetBrightnessSetting(int v) { brightness_ = std::clamp(v, 0, 255); }

void Sensors::SetBrightness(float v) {
    // Scales by 256 to match Brightness(): 0.5 is stored as 128 and reads 0.5 again. An input of 1
    // gives 256, which the setter clamps to 255.
    SetBrightnessSetting(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256.0f)));
}

void Sensors::Reset() {
    roll_ = pitch_ = yaw_ = 0;
    gyroscopeOn_ = false;
    faceDown_ = false;
    hold_ = 0;
    holdForever_ = false;
    shakePending_ = false;
    shakeEnd_ = 0;
    shakeOffset_ = {};
    rate_ = {};
    // A key left down would tilt or turn the phone again on the next Advance.
    ReleaseAllKeys();
}

void Sensors::KeyDown(SensorKey key) {
    switch (key) {
        case SensorKey::Left: left_ = true; break;
        case SensorKey::Right: right_ = true; break;
        case SensorKey::Up: up_ = true; break;
        case SensorKey::Down: down_ = true; break;
        case SensorKey::TurnLeft: turnLeft_ = true; break;
        case SensorKey::TurnRight: turnRight_ = true; break;
        case SensorKey::Flip: TurnOver(); break;
        case SensorKey::Shake: Shake(SHAKE_KEY_STRENGTH); break;
        case SensorKey::BrightnessDown: SetBrightnessSetting(brightness_ - BRIGHTNESS_KEY_STEP); break;
        case SensorKey::BrightnessUp: SetBrightnessSetting(brightness_ + BRIGHTNESS_KEY_STEP); break;
    }
    // Turning, flipping or shaking leaves a scripted hold in force.
    if (key == SensorKey::Left || key == SensorKey::Right || key == SensorKey::Up || key == SensorKey::Down) {
        holdForever_ = false;  // the hand takes over from a scripted tilt
        hold_ = 0;
    }
}

void Sensors::KeyUp(SensorKey key) {
    switch (key) {
        case SensorKey::Left: left_ = false; break;
        case SensorKey::Right: right_ = false; break;
        case SensorKey::Up: up_ = false; break;
        case SensorKey::Down: down_ = false; break;
        case SensorKey::TurnLeft: turnLeft_ = false; break;
        case SensorKey::TurnRight: turnRight_ = false; break;
        default: break;
    }
}

void Sensors::ReleaseAllKeys() { left_ = right_ = up_ = down_ = turnLeft_ = turnRight_ = false; }

void Sensors::Advance(float dt, double now) {
    now_ = now;
    // Saved before any movement, so the rate at the end covers what this call moves.
    float prevRoll = roll_, prevPitch = pitch_, prevYaw = yaw_;
    // Q turns the top edge to the left: counter-clockwise seen from the front.
    if (turnLeft_ != turnRight_) yaw_ = WrapAngle(yaw_ + (turnLeft_ ? 1.0f : -1.0f) * KEY_TURN_RATE * dt);
    // Opposite keys cancel out, and that axis then springs back as if neither were down. At 60
    // frames per second a held arrow adds 1.5 degrees a frame.
    bool rollKey = left_ != right_, pitchKey = up_ != down_;
    if (rollKey) roll_ = std::clamp(roll_ + (right_ ? 1.0f : -1.0f) * KEY_TILT_RATE * dt, -KEY_TILT_MAX, KEY_TILT_MAX);
    if (pitchKey) pitch_ = std::clamp(pitch_ + (up_ ? 1.0f : -1.0f) * KEY_TILT_RATE * dt, -KEY_TILT_MAX, KEY_TILT_MAX);

    bool held = holdForever_;
    // With a hold of 0.02 s and frames of 1/60 s, two frames are held and the third starts to
    // spring back.
    if (!held && hold_ > 0) {
        hold_ -= dt;
        held = true;  // the frame the hold runs out still shows the tilt
    }
    if (!held) {
        if (!rollKey) roll_ = Towards(roll_, 0, SPRING_BACK_RATE * dt);
        if (!pitchKey) pitch_ = Towards(pitch_, 0, SPRING_BACK_RATE * dt);
    }

    if (shakePending_) {
        shakePending_ = false;
        shakeStart_ = now;
        shakeEnd_ = now + shakeSeconds_;
    }
    // Cleared each frame, so the jolt ends once the time reaches shakeEnd_.
    shakeOffset_ = {};
    if (now < shakeEnd_) {
        // A square wave: a whole half period on each side, however the frames fall.
        auto half = static_cast<long>(std::floor((now - shakeStart_) * 2.0 * SHAKE_HZ + 1e-6));
        // At 10 Hz each side lasts 0.05 s, so the default 0.3 s has six alternating halves. The
        // 1e-6 keeps a frame on a boundary from rounding into the half before.
        float s = half % 2 == 0 ? shakeStrength_ : -shakeStrength_;
        shakeOffset_ = {s, s, 0};
    }
    // Yaw wraps, so plain subtraction could show nearly a full turn in one frame. A dt of 0 gives
    // no rate instead of a division by zero.
    rate_ = dt > 0 ? Vec3{DeltaAngle(prevPitch, pitch_) / dt, DeltaAngle(prevRoll, roll_) / dt, DeltaAngle(prevYaw, yaw_) / dt}
                   : Vec3{};
}

}  // namespace pelomir::platform
