/*
 * Turns each frame's touch list into gesture signals. GestureTracker::Update follows one finger
 * and then a pair over the same list, keeping what it knows between calls in single_, holding_,
 * two_ and last_. A GestureComponent feeds its tracker from Input's update signal while enabled,
 * and its subclasses pass the tracker's signals on through the handlers they connect in Wire.
 * RegisterInputTypes makes the settings and components known to the type registry and adds a
 * content check for input scripts.
 */
#include "platform/input/Gestures.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputScript.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

namespace {
// A lifted finger can still be in the list with phase Ended or Canceled, so being listed does not
// mean touching.
bool Down(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// Angle of b - a with y flipped, so counter-clockwise on the screen is positive.
float ScreenAngle(Vec2 a, Vec2 b) { return std::atan2(-(b.y - a.y), b.x - a.x); }

// Brings a difference of two angles into (-PI, PI]. Turning from 3.1 to -3.1 gives -6.2, which
// becomes about 0.08: a small step across the seam, not nearly a full turn back.
float WrapRadians(float r) {
    while (r > PI) r -= 2 * PI;
    while (r <= -PI) r += 2 * PI;
    return r;
}
}  // namespace

// Ties go to the horizontal: (30, -30) is Right. Positive y is Down because canvas y grows
// downwards.
SwipeDirection GestureTracker::DirectionOf(Vec2 d) {
    if (std::fabs(d.x) >= std::fabs(d.y)) return d.x >= 0 ? SwipeDirection::Right : SwipeDirection::Left;
    return d.y >= 0 ? SwipeDirection::Down : SwipeDirection::Up;
}

void GestureTracker::Update(const std::vector<Touch>& touches, double now) {
    // --- one finger: tap, hold, swipe ---
    if (!single_) {
        // Only a finger that lands alone starts a press; one that joins others never becomes a
        // tap, hold or swipe.
        for (auto& t : touches)
            if (t.phase == TouchPhase::Began && touches.size() == 1) {
                single_ = Single{t.fingerId, t.position, now};
                break;
            }
    }
    if (single_) {
        const Touch* t = nullptr;
        for (auto& x : touches)
            if (x.fingerId == single_->id) t = &x;
        // Stays set until this finger is gone, so lifting the second finger first does not turn
        // the rest into a tap.
        if (touches.size() > 1) single_->spoiled = true;
        if (!t) {
            single_.reset();
        } else {
            // Keeps the farthest distance, not the current one: a finger that wanders 50 px and
            // returns is no longer still.
            single_->maxMove = std::max(single_->maxMove, Vec2::Distance(t->position, single_->start));
            bool still = single_->maxMove <= settings_.tapMaxMove;
            auto held = static_cast<float>(now - single_->began);
            // The hold begins while the finger is down, not on release, and holding_ keeps it from
            // being raised again in later frames.
            if (!single_->spoiled && !holding_ && still && Down(*t) && held >= settings_.holdSeconds) {
                holding_ = true;
                holdBegan_.Emit(t->position);
            }
            // Neither cause can be undone for this finger, so an ended hold does not begin again
            // in the same press.
            if (holding_ && (!still || single_->spoiled)) {
                holding_ = false;
                holdEnded_.Emit(t->position);
            }
            if (!Down(*t)) {
                // Releasing a hold only ends it; it is not also judged as a tap or swipe.
                if (holding_) {
                    holding_ = false;
                    holdEnded_.Emit(t->position);
                } else if (!single_->spoiled && t->phase == TouchPhase::Ended) {
                    Vec2 d = t->position - single_->start;
                    // With the defaults, a still press released after 0.4 s is nothing: too long
                    // for a tap, too short for a hold, and its movement of at most 20 px is below
                    // the 80 px of a swipe.
                    if (still && held <= settings_.tapMaxSeconds) {
                        tapped_.Emit(t->position);
                    } else if (d.Length() >= settings_.swipeMinDistance && held <= settings_.swipeMaxSeconds) {
                        // Avoids dividing by zero when press and release carry the same time; 100
                        // px then reads as 100000 px per second.
                        float secs = std::max(held, 1e-3f);
                        SwipeInfo s{DirectionOf(d), single_->start, t->position, held, d / secs};
                        swiped_.Emit(s);
                    }
                }
                single_.reset();
            }
        }
    }

    // --- two fingers: rotate, pinch ---
    const Touch *a = nullptr, *b = nullptr;
    if (two_) {
        for (auto& x : touches) {
            if (x.fingerId == two_->a) a = &x;
            if (x.fingerId == two_->b) b = &x;
        }
        // The pair ends as soon as either finger lifts or leaves the list. The final notice
        // carries neutral steps but keeps the totals, and two_ is cleared first so that handlers
        // see TwoFingersDown() as false.
        if (!a || !b || !Down(*a) || !Down(*b)) {
            if (a && b) last_.centre = (a->position + b->position) * 0.5f;
            last_.rotationStep = 0;
            last_.scaleStep = 1;
            two_.reset();
            twoEnded_.Emit(last_);
            a = b = nullptr;
        }
    }
    // Also runs in the frame a pair ended: when one of three fingers lifts, the two left can begin
    // a new pair at once, with totals starting afresh.
    if (!two_) {
        std::vector<const Touch*> live;
        for (auto& x : touches)
            if (Down(x)) live.push_back(&x);
        if (live.size() >= 2 && Vec2::Distance(live[0]->position, live[1]->position) >= settings_.twoFingerMinSpan) {
            a = live[0];
            b = live[1];
            float span = Vec2::Distance(a->position, b->position);
            two_ = Pair{a->fingerId, b->fingerId, span, span, ScreenAngle(a->position, b->position), 0};
            last_ = TwoFingerInfo{(a->position + b->position) * 0.5f, 0, 0, 1, 1};
            twoBegan_.Emit(last_);
        }
        // The first frame only sets the baseline; movement is reported from the next one.
        return;
    }
    float span = Vec2::Distance(a->position, b->position);
    if (span < settings_.twoFingerMinSpan) return;  // fingers together: no angle to read
    float angle = ScreenAngle(a->position, b->position);
    float step = WrapRadians(angle - two_->prevAngle);
    // Frames with the fingers too close leave prevSpan and prevAngle alone, so the next step
    // covers the gap. Spans of 100, 5 and 120 px give one step of 1.2.
    float scaleStep = two_->prevSpan > 0 ? span / two_->prevSpan : 1;
    two_->total += step;
    two_->prevAngle = angle;
    two_->prevSpan = span;
    last_ = TwoFingerInfo{(a->position + b->position) * 0.5f, step, two_->total, scaleStep, span / two_->startSpan};
    if (step != 0 || scaleStep != 1) twoMoved_.Emit(last_);
}

void GestureComponent::OnEnable() {
    // Copies the settings into the tracker, so later edits to `settings` take effect at the next
    // enable.
    tracker_.Settings() = settings;
    if (!wired_) {
        Wire(tracker_);
        wired_ = true;
    }
    Input& in = Input::Current();
    // Counts this component as a two-finger reader; OnDisable takes the same one off again.
    if (TwoFingers()) in.AddTwoFingerReader(1);
    // Unscaled time keeps tap and hold limits in real seconds when game time is slowed or paused.
    connection_ = in.Updated().Connect([this, &in] { tracker_.Update(in.Touches(), Time::Current().UnscaledTime()); });
}

void GestureComponent::OnDisable() {
    connection_.Disconnect();
    if (Input* in = Context::Current().Find<Input>(); in && TwoFingers()) in->AddTwoFingerReader(-1);
    // Start fresh when enabled again; a half-seen gesture must not complete later.
    tracker_ = GestureTracker(settings);
    // The new tracker has fresh signals without the handlers, so the next OnEnable must call Wire
    // again.
    wired_ = false;
}

void TapGesture::Wire(GestureTracker& t) {
    t.Tapped().Connect([this](Vec2 p) {
        // Counted before the notice, so a handler reading TapCount() sees this tap included.
        ++count_;
        OnTap.Emit(p);
    }).Release();
}

void HoldGesture::Wire(GestureTracker& t) {
    t.HoldBegan().Connect([this](Vec2 p) { OnHoldBegan.Emit(p); }).Release();
    t.HoldEnded().Connect([this](Vec2 p) { OnHoldEnded.Emit(p); }).Release();
}

void SwipeGesture::Wire(GestureTracker& t) {
    t.Swiped().Connect([this](const SwipeInfo& s) {
        last_ = s;
        OnSwipe.Emit(s);
    }).Release();
}

void RotateGesture::Wire(GestureTracker& t) {
    // The total is reset when a pair begins, not when it ends, so TotalRotation() can still be
    // read after the fingers lift.
    t.TwoFingerBegan().Connect([this](const TwoFingerInfo&) { step_ = 0, total_ = 0; }).Release();
    t.TwoFingerMoved().Connect([this](const TwoFingerInfo& i) {
        if (i.rotationStep == 0) return;
        step_ = i.rotationStep;
        total_ = i.rotationTotal;
        OnRotate.Emit(i);
    }).Release();
    t.TwoFingerEnded().Connect([this](const TwoFingerInfo&) { step_ = 0; }).Release();
}

void PinchGesture::Wire(GestureTracker& t) {
    // Scales are factors, so "no change" is 1 here where rotation uses 0.
    t.TwoFingerBegan().Connect([this](const TwoFingerInfo&) { step_ = 1, total_ = 1; }).Release();
    t.TwoFingerMoved().Connect([this](const TwoFingerInfo& i) {
        if (i.scaleStep == 1) return;
        step_ = i.scaleStep;
        total_ = i.scaleTotal;
        OnPinch.Emit(i);
    }).Release();
    t.TwoFingerEnded().Connect([this](const TwoFingerInfo&) { step_ = 1; }).Release();
}

void RegisterInputTypes(TypeRegistry& reg) {
    reg.AddRecord<GestureSettings>("GestureSettings", {
        Field("tapMaxSeconds", &GestureSettings::tapMaxSeconds),
        Field("tapMaxMove", &GestureSettings::tapMaxMove),
        Field("holdSeconds", &GestureSettings::holdSeconds),
        Field("swipeMinDistance", &GestureSettings::swipeMinDistance),
        Field("swipeMaxSeconds", &GestureSettings::swipeMaxSeconds),
        Field("twoFingerMinSpan", &GestureSettings::twoFingerMinSpan),
    });
    auto fields = [] { return std::vector<FieldInfo>{Field("settings", &GestureComponent::settings)}; };
    reg.AddComponent<TapGesture>("TapGesture", fields());
    reg.AddComponent<HoldGesture>("HoldGesture", fields());
    reg.AddComponent<SwipeGesture>("SwipeGesture", fields());
    reg.AddComponent<RotateGesture>("RotateGesture", fields());
    reg.AddComponent<PinchGesture>("PinchGesture", fields());
    // content-check reads every input script: its steps, and that its template exists.
    reg.AddContentCheck("pelomir-input/1", [](const std::string& key, const Json& doc) {
        std::vector<std::string> problems;
        auto s = InputScript::Parse(doc, key + ".json");
        // A script that does not parse reports just that error, as there is no template key to
        // look up.
        if (!s) {
            problems.push_back(s.error());
        } else if (!Content::Current().Exists(s->templateKey)) {
            problems.push_back(key + ".json: template: no template '" + s->templateKey + "'");
        }
        return problems;
    });
}

}  // namespace pelomir::platform
