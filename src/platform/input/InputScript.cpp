/*
 * Reads a timed list of gestures and sensor changes from JSON and plays it on a live scene through
 * Input and Sensors. Parse stops at the first fault, so the player gets steps already checked and
 * in time order. Playback runs in Phase::Input ahead of Input's own handler: Frame advances the
 * gestures in progress, then starts the steps that have come due. Finger gestures and turns become
 * Actions, kept until they report themselves done. A run ends through Finish, which fixes the
 * report once and cancels the touches still down.
 */
#include "platform/input/InputScript.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/input/Input.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

// These are the JSON action keys, so a failure message names the step the way the script wrote it.
const char* ScriptStep::Name() const {
    switch (kind) {
        case Kind::Tap: return "tap";
        case Kind::Drag: return "drag";
        case Kind::Hold: return "hold";
        case Kind::Swipe: return "swipe";
        case Kind::TwoFinger: return "twoFinger";
        case Kind::Tilt: return "tilt";
        case Kind::Flip: return "flip";
        case Kind::Shake: return "shake";
        case Kind::Brightness: return "brightness";
        case Kind::Key: return "key";
        case Kind::Expect: return "expect";
        case Kind::Turn: return "turn";
    }
    return "?";
}

// --- parsing ---

namespace {

struct Reader {
    std::string source;
    // Gives messages such as "demo.json: steps/2/at: missing", where the middle part is the path
    // inside the document.
    Failure Err(const std::string& where, const std::string& what) const { return pelomir::Fail(source + ": " + where + ": " + what); }

    Result<float> Number(const Json& j, const std::string& where) const {
        if (!j.is_number()) return Err(where, "expected a number");
        float v = j.get<float>();
        // Tested after the conversion, since a number like 1e300 is valid JSON but does not fit a
        // float.
        if (!std::isfinite(v)) return Err(where, "number out of range");
        return v;
    }
    // A time or a duration: a script that would play longer than this never ends in
    // any useful sense (a replay would step frames for ever).
    Result<float> Seconds(const Json& j, const std::string& where) const {
        auto v = Number(j, where);
        if (!v) return v;
        if (*v < 0) return Err(where, "must not be negative");
        if (*v > MAX_SCRIPT_SECONDS)
            return Err(where, "more than " + std::to_string(static_cast<int>(MAX_SCRIPT_SECONDS)) + " s");
        return v;
    }
    Result<Vec2> Point(const Json& j, const std::string& where) const {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return Err(where, "expected [x, y]");
        Vec2 p{j[0].get<float>(), j[1].get<float>()};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Err(where, "number out of range");
        return p;
    }
    // "path", [x, y], or {"path": ..., "offset": [dx, dy]}
    Result<ScriptTarget> Target(const Json& j, const std::string& where) const {
        ScriptTarget t;
        if (j.is_string()) {
            t.path = j.get<std::string>();
            if (t.path.empty()) return Err(where, "empty object path");
            return t;
        }
        if (j.is_array()) {
            auto p = Point(j, where);
            if (!p) return p.failure();
            t.point = *p;
            return t;
        }
        if (j.is_object() && j.contains("path")) {
            // The inner value may take any target form, so a path of [10, 20] with an offset of
            // [5, 0] gives point (10, 20) and offset (5, 0). An offset at this level replaces one
            // set by an inner object; the two are not added.
            auto inner = Target(j["path"], where + "/path");
            if (!inner) return inner;
            t = *inner;
            if (j.contains("offset")) {
                auto o = Point(j["offset"], where + "/offset");
                if (!o) return o.failure();
                t.offset = *o;
            }
            return t;
        }
        return Err(where, "expected an object path, [x, y] or {\"path\", \"offset\"}");
    }
    Result<float> Duration(const Json& j, const std::string& where, float fallback) const {
        // j is the object that holds "duration": the action's value for gestures, but the step
        // itself for tilt and turn, whose values are an array and a number. The fallback is
        // returned unchecked, which lets tilt pass -1.
        if (!j.contains("duration")) return fallback;
        return Seconds(j["duration"], where + "/duration");
    }
};

// Parse casts an index in this list to ScriptStep::Kind, so the order must follow that enum, and
// the length must match the 12 in its loop.
const char* kKinds[] = {"tap", "drag", "hold", "swipe", "twoFinger", "tilt", "flip", "shake", "brightness", "key", "expect", "turn"};

}  // namespace

Result<InputScript> InputScript::Parse(const Json& doc, std::string_view source) {
    Reader r{std::string(source)};
    InputScript s;
    s.source = r.source;
    if (!doc.is_object()) return r.Err("(document)", "expected an object");
    if (doc.value("format", std::string()) != "pelomir-input/1") return r.Err("format", "expected \"pelomir-input/1\"");
    if (!doc.contains("template") || !doc["template"].is_string()) return r.Err("template", "expected a template key");
    s.templateKey = doc["template"].get<std::string>();
    if (!doc.contains("steps") || !doc["steps"].is_array()) return r.Err("steps", "expected an array");
    double lastAt = 0;
    for (size_t i = 0; i < doc["steps"].size(); ++i) {
        const Json& j = doc["steps"][i];
        std::string w = "steps/" + std::to_string(i);
        if (!j.is_object()) return r.Err(w, "expected an object");
        ScriptStep st;
        st.where = w;
        if (!j.contains("at")) return r.Err(w + "/at", "missing");
        auto at = r.Seconds(j["at"], w + "/at");
        if (!at) return at.failure();
        // Equal times are allowed and start in file order. Frame depends on the sorting, because
        // it stops looking at the first step that is not due.
        if (*at < lastAt) return r.Err(w + "/at", "steps must be in time order");
        st.at = lastAt = *at;
        int found = -1;
        // The search goes on after a match so that a second action is noticed: a step with both
        // "tap" and "key" is refused instead of losing one of them.
        for (int k = 0; k < 12; ++k)
            if (j.contains(kKinds[k])) {
                if (found >= 0) return r.Err(w, std::string("one action per step (") + kKinds[found] + " and " + kKinds[k] + ")");
                found = k;
            }
        if (found < 0) return r.Err(w, "no action (tap, drag, hold, swipe, twoFinger, tilt, turn, flip, shake, brightness, key, expect)");
        st.kind = static_cast<ScriptStep::Kind>(found);
        const Json& v = j[kKinds[found]];
        std::string vw = w + "/" + kKinds[found];
        using K = ScriptStep::Kind;
        switch (st.kind) {
            case K::Tap: {
                auto t = r.Target(v, vw);
                if (!t) return t.failure();
                st.a = *t;
                break;
            }
            case K::Drag:
            case K::Swipe: {
                if (!v.is_object()) return r.Err(vw, "expected {\"from\", \"to\", \"duration\"}");
                if (!v.contains("from") || !v.contains("to")) return r.Err(vw, "needs from and to");
                auto a = r.Target(v["from"], vw + "/from");
                if (!a) return a.failure();
                auto b = r.Target(v["to"], vw + "/to");
                if (!b) return b.failure();
                // Over the same distance, the 0.2 s default makes a swipe 2.5 times as fast as a
                // drag with its 0.5 s.
                auto d = r.Duration(v, vw, st.kind == K::Swipe ? 0.2f : 0.5f);
                if (!d) return d.failure();
                st.a = *a;
                st.b = *b;
                st.duration = *d;
                // A swipe is one straight stroke, so via points and a wait are read for drags
                // alone.
                if (st.kind == K::Drag && v.contains("via")) {
                    if (!v["via"].is_array()) return r.Err(vw + "/via", "expected a list of targets");
                    for (size_t k = 0; k < v["via"].size(); ++k) {
                        auto t = r.Target(v["via"][k], vw + "/via/" + std::to_string(k));
                        if (!t) return t.failure();
                        st.via.push_back(*t);
                    }
                }
                if (st.kind == K::Drag && v.contains("wait")) {
                    auto wait = r.Number(v["wait"], vw + "/wait");
                    if (!wait) return wait.failure();
                    if (*wait < 0) return r.Err(vw + "/wait", "must not be negative");
                    st.wait = *wait;
                }
                break;
            }
            case K::Hold: {
                if (!v.is_object() || !v.contains("on")) return r.Err(vw, "expected {\"on\", \"duration\"}");
                auto a = r.Target(v["on"], vw + "/on");
                if (!a) return a.failure();
                auto d = r.Duration(v, vw, 1.0f);
                if (!d) return d.failure();
                st.a = *a;
                st.duration = *d;
                break;
            }
            case K::TwoFinger: {
                if (!v.is_object() || !v.contains("centre")) return r.Err(vw, "expected {\"centre\", \"rotate\", \"pinch\", \"duration\"}");
                auto a = r.Target(v["centre"], vw + "/centre");
                if (!a) return a.failure();
                st.a = *a;
                // Pairs each key with the field it fills; a key left out keeps the default from
                // ScriptStep. The rotation is in degrees, pinch is a factor on the distance
                // between the fingers, and span is that distance at the start.
                for (auto [name, field] : {std::pair{"rotate", &st.rotate}, std::pair{"pinch", &st.pinch}, std::pair{"span", &st.span}})
                    if (v.contains(name)) {
                        auto n = r.Number(v[name], vw + "/" + name);
                        if (!n) return n.failure();
                        *field = *n;
                    }
                // The final radius is half the span times pinch, so zero would bring both fingers
                // onto one point and a negative value would swap their sides.
                if (st.pinch <= 0) return r.Err(vw + "/pinch", "must be above 0");
                if (st.span <= 0) return r.Err(vw + "/span", "must be above 0");
                auto d = r.Duration(v, vw, 1.0f);
                if (!d) return d.failure();
                st.duration = *d;
                break;
            }
            case K::Tilt: {
                if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                    return r.Err(vw, "expected [x, y, z] in g");
                st.tilt = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
                // Refuses vectors too short to point anywhere: [0, 0, 0] fails here, while [0, 0,
                // -1] passes.
                if (st.tilt.Length() < 1e-3f) return r.Err(vw, "has no direction");
                // Seconds refuses negative durations, so -1 in the step means that the script gave
                // none.
                auto d = r.Duration(j, w, -1.0f);
                if (!d) return d.failure();
                st.duration = *d;
                break;
            }
            case K::Turn: {
                auto n = r.Number(v, vw);
                if (!n) return n.failure();
                st.turn = *n;
                auto d = r.Duration(j, w, 1.0f);
                if (!d) return d.failure();
                st.duration = *d;
                break;
            }
            case K::Flip:
                if (!v.is_boolean()) return r.Err(vw, "expected true (face down) or false (face up)");
                st.flag = v.get<bool>();
                break;
            case K::Shake:
            case K::Brightness: {
                auto n = r.Number(v, vw);
                if (!n) return n.failure();
                if (st.kind == K::Brightness && (*n < 0 || *n > 1)) return r.Err(vw, "expected 0..1");
                st.amount = *n;
                break;
            }
            case K::Key:
                if (!v.is_string() || v.get<std::string>() != "back") return r.Err(vw, "the only key is \"back\"");
                st.key = "back";
                break;
            case K::Expect: {
                // A value that is not a string becomes empty text and ends in the same error as an
                // unknown word.
                std::string e = v.is_string() ? v.get<std::string>() : "";
                if (e == "clear")
                    st.expect = ScriptOutcome::Clear;
                else if (e == "wrong")
                    st.expect = ScriptOutcome::Wrong;
                else if (e == "nothing")
                    st.expect = ScriptOutcome::Nothing;
                else
                    return r.Err(vw, "expected \"clear\", \"wrong\" or \"nothing\"");
                break;
            }
        }
        if (j.contains("offset")) {
            if (st.kind != K::Tap && st.kind != K::Hold && st.kind != K::TwoFinger)
                return r.Err(w + "/offset", "only taps, holds and two-finger steps take an offset here");
            auto o = r.Point(j["offset"], w + "/offset");
            if (!o) return o.failure();
            // Adds to the target's own offset: a tap target with offset [5, 0] in a step with
            // offset [0, 10] lands at (5, 10) from the object.
            st.a.offset = st.a.offset + *o;
        }
        s.steps.push_back(std::move(st));
    }
    return s;
}

Result<InputScript> InputScript::Load(std::string_view key) {
    auto doc = Content::Current().LoadJson(key);
    if (!doc) return doc.failure();
    // The suffix is there for messages; the lookup above uses the bare key.
    return Parse(**doc, std::string(key) + ".json");
}

// --- playing ---

// One gesture in progress: called once per frame with the script time; true when done.
struct InputScriptPlayer::Action {
    // Ids held until frame returns true, when Frame hands them to ReturnFingers. A turn holds
    // none.
    std::vector<int> fingers;
    std::function<bool(double)> frame;
};

InputScriptPlayer::InputScriptPlayer(InputScript script, Resolver resolver)
    : script_(std::move(script)), resolver_(std::move(resolver)) {}

InputScriptPlayer::~InputScriptPlayer() = default;

Result<void> InputScriptPlayer::Start(SceneObject* parent) {
    auto r = Instantiate(script_.templateKey, parent);
    if (!r) {
        // Records the failure in the report as well, so a later RunHeadless returns this message
        // instead of "not started".
        Finish(false, script_.source + ": template '" + script_.templateKey + "': " + r.error());
        return r.failure();
    }
    StartWith(**r);
    return {};
}

void InputScriptPlayer::StartWith(SceneObject& root) {
    root_ = &root;
    started_ = true;
    elapsed_ = 0;
    firstFrame_ = true;
    Input::Current();  // our handler must run before the touch list is built
    // Before Input's own work, so this frame's touches include what we inject.
    handler_ = FrameLoop::Current().Add(Phase::Input, [this](const Tick& t) { Frame(t.unscaledDt); }, -200);
}

// Hands out the lowest returned id, or a new one when none is waiting. std::greater makes this a
// min-heap and pop_heap moves the smallest id to the back, so after 2 and 0 are returned the next
// gesture gets 0.
int InputScriptPlayer::TakeFinger() {
    if (freeFingers_.empty()) return nextFinger_++;
    std::pop_heap(freeFingers_.begin(), freeFingers_.end(), std::greater<>());
    int id = freeFingers_.back();
    freeFingers_.pop_back();
    return id;
}

// An id can be taken again in the same frame its EndTouch was queued. Input then applies the
// release and holds the new press back, so the following gesture shows up one frame later.
void InputScriptPlayer::ReturnFingers(const Action& a) {
    for (int f : a.fingers) {
        freeFingers_.push_back(f);
        std::push_heap(freeFingers_.begin(), freeFingers_.end(), std::greater<>());
    }
}

Result<Vec2> InputScriptPlayer::Resolve(const ScriptTarget& t) {
    // An empty path marks a plain canvas point, which needs neither scene nor resolver. Target
    // refuses empty path strings, so the two cases cannot be confused.
    if (t.path.empty()) return t.point + t.offset;
    SceneObject* root = root_.Get();
    if (!root) return pelomir::Fail("the template's objects are gone");
    SceneObject* o = root->Find(t.path);
    if (!o) {
        // Paths may also start with the root's own name.
        auto slash = t.path.find('/');
        std::string_view first = std::string_view(t.path).substr(0, slash);
        // For a root named "Level", the path "Level" means the root itself and "Level/Box" is
        // looked up as "Box". A match by the full path has already won by now.
        if (first == root->Name()) o = slash == std::string::npos ? root : root->Find(t.path.substr(slash + 1));
    }
    if (!o) return pelomir::Fail("no object '" + t.path + "' under " + root->Name());
    if (!resolver_) return pelomir::Fail("no way to find '" + t.path + "' on the screen");
    // The position is read once, when the step starts; the gesture does not follow an object that
    // moves afterwards.
    auto p = resolver_(*o);
    if (!p) return pelomir::Fail("'" + t.path + "': " + p.error());
    return *p + t.offset;
}

void InputScriptPlayer::Fail(const ScriptStep& s, const std::string& why) {
    char when[32];
    std::snprintf(when, sizeof when, "%.2f", elapsed_);
    Finish(false, script_.source + ": " + s.where + " (" + s.Name() + ") at " + when + " s: " + why);
}

void InputScriptPlayer::Finish(bool passed, std::string message) {
    // The first result stands: a later call neither changes the report nor cancels touches again.
    if (report_.finished) return;
    report_.finished = true;
    report_.passed = passed;
    report_.message = std::move(message);
    // With both flags set the outcome is Clear, so a wrong answer followed by a clear counts as
    // cleared.
    report_.outcome = cleared_ ? ScriptOutcome::Clear : wrong_ ? ScriptOutcome::Wrong : ScriptOutcome::Nothing;
    // The actions that would lift these fingers are dropped next, so without this the touches
    // would stay down. The check avoids asking for Input when there is no current context.
    if (Context::CurrentOrNull()) Input::Current().CancelAllTouches();
    actions_.clear();
    freeFingers_.clear();
    nextFinger_ = 0;
    if (!passed) LogError("replay", "{}", report_.message);
}

// Each gesture resolves its targets before it takes a finger, so a target that cannot be found
// leaves no half-started touch behind.
void InputScriptPlayer::StartStep(const ScriptStep& s) {
    Input& in = Input::Current();
    Sensors& sensors = in.GetSensors();
    using K = ScriptStep::Kind;
    // One finger down at the first point and along the others at a steady speed, lifted at
    // the last (a tap or a hold stays where it went down).
    auto stroke = [&](std::vector<Vec2> pts, float duration, bool holdStill, float wait = 0) {
        // Holds the distance travelled at each point: (0, 0), (30, 0), (30, 40) give 0, 30, 70.
        // Measuring progress on this scale keeps the speed even across long and short segments.
        std::vector<float> along{0};
        for (size_t k = 1; k < pts.size(); ++k) along.push_back(along.back() + Vec2::Distance(pts[k - 1], pts[k]));
        auto a = std::make_unique<Action>();
        int f = TakeFinger();
        a->fingers = {f};
        in.BeginTouch(f, pts.front());
        double start = elapsed_ + wait;  // the finger rests where it went down first
        // A moving finger reaches the last point on one frame and lifts on the next, so the target
        // position is seen before the release. The flag sits behind a pointer because the lambda
        // is not mutable and could not change a bool captured by value.
        auto arrived = std::make_shared<bool>(false);
        a->frame = [&in, f, pts = std::move(pts), along = std::move(along), duration, start, holdStill, arrived](double now) {
            if (*arrived) {
                in.EndTouch(f, pts.back());
                return true;
            }
            if (now < start) return false;
            // A zero duration counts as complete at once, which also avoids dividing by zero.
            float u = duration > 0 ? static_cast<float>((now - start) / duration) : 1.0f;
            // The margin lets a fraction rounded to just under 1 count as arrival instead of
            // costing another frame.
            if (u >= 1 - 1e-6f) {
                u = 1;
                *arrived = true;
            }
            // A still finger has no last move to show, so it lifts on the very frame its time is
            // up. For a tap, with duration 0, that is the frame after the press.
            if (holdStill) {
                if (*arrived) {
                    in.EndTouch(f, pts.back());
                    return true;
                }
                return false;
            }
            float d = u * along.back();
            // Finds the segment that contains d. With lengths 0, 30, 70 and u at 0.5, d is 35, k
            // ends at 2 and t is 5 / 40, which puts the finger at (30, 5). This needs at least two
            // points, which the calls below pass.
            size_t k = 1;
            while (k + 1 < pts.size() && along[k] < d) ++k;
            float seg = along[k] - along[k - 1];
            // Two equal points in a row make a segment of length zero; t is then 1, which avoids
            // the division and puts the finger on the segment's end.
            float t = seg > 0 ? std::clamp((d - along[k - 1]) / seg, 0.0f, 1.0f) : 1.0f;
            in.MoveTouch(f, pts[k - 1] + (pts[k] - pts[k - 1]) * t);
            return false;
        };
        actions_.push_back(std::move(a));
    };
    switch (s.kind) {
        case K::Tap: {
            auto p = Resolve(s.a);
            if (!p) return Fail(s, p.error());
            // Down this frame, up the next.
            stroke({*p, *p}, 0, true);
            break;
        }
        case K::Hold: {
            auto p = Resolve(s.a);
            if (!p) return Fail(s, p.error());
            stroke({*p, *p}, s.duration, true);
            break;
        }
        case K::Drag:
        case K::Swipe: {
            auto a = Resolve(s.a);
            if (!a) return Fail(s, a.error());
            auto b = Resolve(s.b);
            if (!b) return Fail(s, b.error());
            // Through every "via" point on the way, without lifting (rubbing, tracing).
            std::vector<Vec2> pts{*a};
            for (const ScriptTarget& t : s.via) {
                auto p = Resolve(t);
                if (!p) return Fail(s, p.error());
                pts.push_back(*p);
            }
            pts.push_back(*b);
            stroke(std::move(pts), s.duration, false, s.wait);
            break;
        }
        case K::TwoFinger: {
            auto c = Resolve(s.a);
            if (!c) return Fail(s, c.error());
            auto act = std::make_unique<Action>();
            int f0 = TakeFinger();
            act->fingers = {f0};
            int f1 = TakeFinger();
            act->fingers.push_back(f1);
            Vec2 centre = *c;
            float half = s.span * 0.5f, rot = s.rotate * DEG2RAD, pinch = s.pinch, duration = s.duration;
            // The fingers start level, half the span left and right of the centre. That is what
            // frame computes for u at 0, so the first move does not jump.
            in.BeginTouch(f0, centre - Vec2{half, 0});
            in.BeginTouch(f1, centre + Vec2{half, 0});
            double start = elapsed_;
            auto arrived = std::make_shared<bool>(false);
            act->frame = [&in, f0, f1, centre, half, rot, pinch, duration, start, arrived](double now) {
                // Lifts one frame after the last move, for the same reason as a stroke.
                if (*arrived) {
                    in.EndTouch(f0);
                    in.EndTouch(f1);
                    return true;
                }
                float u = duration > 0 ? static_cast<float>((now - start) / duration) : 1.0f;
                if (u >= 1 - 1e-6f) {
                    u = 1;
                    *arrived = true;
                }
                // The radius runs evenly from half to half times pinch: span 200 and pinch 2 give
                // 100 at the start, 150 halfway and 200 at the end, while the angle grows from 0
                // to the full rotation.
                float r = half * (1 + (pinch - 1) * u), a = rot * u;
                Vec2 d{r * std::cos(a), -r * std::sin(a)};  // y down: counter-clockwise on screen
                in.MoveTouch(f0, centre - d);
                in.MoveTouch(f1, centre + d);
                return false;
            };
            actions_.push_back(std::move(act));
            break;
        }
        // Nothing is added to actions_, so a tilt with a duration does not hold the script open.
        case K::Tilt: sensors.SetTilt(s.tilt, s.duration); break;
        case K::Turn: {
            // Steady from where the phone is to `turn`, like holding Q or E.
            auto act = std::make_unique<Action>();
            // Start and difference are fixed here, so each frame derives the yaw from the elapsed
            // time and rounding does not build up from frame to frame.
            float from = sensors.Yaw(), by = DeltaAngle(from, s.turn), duration = s.duration;
            double start = elapsed_;
            act->frame = [&sensors, from, by, duration, start](double now) {
                float u = duration > 0 ? static_cast<float>((now - start) / duration) : 1.0f;
                // A frame that lands past the end still sets the final yaw and not one beyond it.
                if (u > 1) u = 1;
                sensors.SetYaw(from + by * u);
                return u >= 1;
            };
            actions_.push_back(std::move(act));
            break;
        }
        case K::Flip: sensors.SetFaceDown(s.flag); break;
        case K::Shake: sensors.Shake(s.amount); break;
        case K::Brightness: sensors.SetBrightness(s.amount); break;
        case K::Key: in.PressBack(); break;
        case K::Expect: {
            // Judges what has been reported up to this moment. A match finishes the whole run as
            // passed, so later steps are not played.
            ScriptOutcome got = cleared_ ? ScriptOutcome::Clear : wrong_ ? ScriptOutcome::Wrong : ScriptOutcome::Nothing;
            // Indexed by ScriptOutcome, so the order must follow that enum.
            static const char* names[] = {"clear", "wrong", "nothing"};
            if (got != s.expect)
                return Fail(s, std::string("expected ") + names[static_cast<int>(s.expect)] + ", the level reported " +
                                   names[static_cast<int>(got)]);
            Finish(true, script_.source + ": " + names[static_cast<int>(got)] + " as expected");
            break;
        }
    }
}

void InputScriptPlayer::Frame(float dt) {
    if (!started_ || report_.finished) return;
    // The first frame plays at time 0 whatever its dt, so a step at 0 starts on it and time from
    // before the start is not counted.
    if (firstFrame_)
        firstFrame_ = false;
    else
        elapsed_ += dt;
    // Gestures under way move first; then the steps that are due start.
    size_t kept = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->frame(elapsed_))
            ReturnFingers(*actions_[i]);
        else
            actions_[kept++] = std::move(actions_[i]);
    }
    actions_.resize(kept);
    // Several steps may start in one frame. The 1e-9 absorbs rounding in the summed frame times,
    // so a step is not put off by a frame for that.
    while (next_ < script_.steps.size() && script_.steps[next_].at <= elapsed_ + 1e-9) {
        StartStep(script_.steps[next_++]);
        // StartStep may have ended the run through Fail or a matching expect, and no further step
        // may start after that.
        if (report_.finished) return;
    }
    // A script gets here without having met an expect step, so it passes whatever the level
    // reported; the report's outcome still records it.
    if (next_ >= script_.steps.size() && actions_.empty()) Finish(true, script_.source + ": played to the end");
}

ScriptReport InputScriptPlayer::RunHeadless(double maxExtraSeconds) {
    if (!started_) {
        if (!report_.finished) Finish(false, script_.source + ": not started");
        return report_;
    }
    double last = script_.steps.empty() ? 0 : script_.steps.back().at;
    // The limit is on the script's own clock: a last step at 4 s with 10 extra seconds allows play
    // up to 14 s. After that the run is failed, so a gesture that does not finish cannot keep the
    // loop going.
    double limit = last + maxExtraSeconds;
    FrameLoop& loop = FrameLoop::Current();
    while (!report_.finished && elapsed_ <= limit) loop.Step(FIXED_DT);
    if (!report_.finished) Finish(false, script_.source + ": did not end within " + std::to_string(static_cast<int>(limit)) + " s");
    return report_;
}

}  // namespace pelomir::platform
