/*
 * Turns the authored fields of a component into one tween on the object's own transform. Make
 * builds it on first need, either from OnStart, which passes autoPlay, or from a control call,
 * which goes through GetTween and builds it paused. The made_ flag ties these paths together:
 * whichever comes first decides whether the tween starts out playing, and later changes to the
 * fields are not read again for it. The function at the end publishes the enums and fields by name
 * to the type registry.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform::tween {

// Builds the tween from the fields once. made_ is set before the work and not cleared here, so a
// later call after a kill returns early and does not build a new tween.
void TweenAnimation::Make(bool play) {
    if (made_) return;
    made_ = true;
    Transform& t = GetTransform();
    const Vec3 v = endValue;
    switch (animationType) {
        case Type::Move: tween_ = tween::Move(t, v, duration); break;
        case Type::LocalMove: tween_ = tween::LocalMove(t, v, duration); break;
        case Type::Rotate: tween_ = tween::Rotate(t, v, duration, rotateMode); break;
        case Type::LocalRotate: tween_ = tween::LocalRotate(t, v, duration, rotateMode); break;
        case Type::Scale: tween_ = tween::Scale(t, v, duration); break;
        case Type::PunchPosition: tween_ = tween::PunchPosition(t, v, duration, vibrato, elasticity); break;
        case Type::PunchScale: tween_ = tween::PunchScale(t, v, duration, vibrato, elasticity); break;
        case Type::PunchRotation: tween_ = tween::PunchRotation(t, v, duration, vibrato, elasticity); break;
        // Shakes take the duration before the strength, the reverse of the punch calls above;
        // endValue is the strength in both.
        case Type::ShakePosition: tween_ = tween::ShakePosition(t, duration, v, vibrato); break;
        case Type::ShakeScale: tween_ = tween::ShakeScale(t, duration, v, vibrato); break;
        case Type::ShakeRotation: tween_ = tween::ShakeRotation(t, duration, v, vibrato); break;
    }
    // Relies on the enum order: the values from PunchPosition (5) up are the punches and shakes,
    // whose endValue is a strength and not a destination. The ease, relative and from settings are
    // skipped for them, so a new type with a destination has to be numbered below 5.
    bool offset = animationType >= Type::PunchPosition;
    if (!offset) tween_.SetEase(ease).SetRelative(isRelative);
    tween_.SetDelay(delay).SetLoops(loops, loopType).SetAutoKill(autoKill).SetIgnoreTimeScale(ignoreTimeScale);
    if (isFrom && !offset) {
        // Start at the authored value and end where the object is now.
        auto* c = dynamic_cast<detail::ValueTween<Vec3>*>(tween_.Core().get());
        // The cast yields null when the core is not a Vec3 value tween, and isFrom then has no
        // effect. The relative flag is written first so that it is in place when ResolveFrom runs.
        if (c) {
            c->relative = isRelative;
            c->ResolveFrom();
        }
    }
    if (!play) tween_.Pause();
}

void TweenAnimation::OnStart() { Make(autoPlay); }

void TweenAnimation::OnDestroy() {
    // Checks tween_ directly, since going through GetTween could build a tween here merely to kill
    // it.
    if (tween_.IsActive()) tween_.Kill();
}

Tween& TweenAnimation::GetTween() {
    Make(false);
    return tween_;
}

void TweenAnimation::PlayForward() { GetTween().PlayForward(); }
void TweenAnimation::PlayBackwards() { GetTween().PlayBackwards(); }
void TweenAnimation::Play() { GetTween().Play(); }
void TweenAnimation::Pause() { GetTween().Pause(); }
void TweenAnimation::Rewind() { GetTween().Rewind(); }
void TweenAnimation::Restart() { GetTween().Restart(); }
void TweenAnimation::Kill(bool complete) { GetTween().Kill(complete); }

// With delay 0.5, duration 2 and loops 3 this gives 6.5; with loops -1 it gives 2.5.
float TweenAnimation::TotalTime() const { return delay + duration * static_cast<float>(loops < 0 ? 1 : loops); }

void RegisterTweenTypes(TypeRegistry& reg) {
    std::vector<std::pair<std::string, Ease>> eases;
    // The loop needs the Ease values to run without gaps from 0 up to Count.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i)
        eases.emplace_back(std::string(EaseName(static_cast<Ease>(i))), static_cast<Ease>(i));
    reg.AddEnum<Ease>("Ease", std::move(eases));
    reg.AddEnum<LoopType>("LoopType",
                          {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
    reg.AddEnum<RotateMode>("RotateMode", {{"Fast", RotateMode::Fast},
                                           {"FastBeyond360", RotateMode::FastBeyond360},
                                           {"WorldAxisAdd", RotateMode::WorldAxisAdd},
                                           {"LocalAxisAdd", RotateMode::LocalAxisAdd}});
    using T = TweenAnimation::Type;
    reg.AddEnum<T>("TweenAnimation.Type", {{"Move", T::Move},
                                           {"LocalMove", T::LocalMove},
                                           {"Rotate", T::Rotate},
                                           {"LocalRotate", T::LocalRotate},
                                           {"Scale", T::Scale},
                                           {"PunchPosition", T::PunchPosition},
                                           {"PunchScale", T::PunchScale},
                                           {"PunchRotation", T::PunchRotation},
                                           {"ShakePosition", T::ShakePosition},
                                           {"ShakeScale", T::ShakeScale},
                                           {"ShakeRotation", T::ShakeRotation}});
    reg.AddComponent<TweenAnimation>("TweenAnimation", {
        Field("animationType", &TweenAnimation::animationType),
        Field("endValue", &TweenAnimation::endValue),
        Field("duration", &TweenAnimation::duration),
        Field("delay", &TweenAnimation::delay),
        Field("ease", &TweenAnimation::ease),
        Field("loops", &TweenAnimation::loops),
        Field("loopType", &TweenAnimation::loopType),
        Field("rotateMode", &TweenAnimation::rotateMode),
        Field("isRelative", &TweenAnimation::isRelative),
        Field("isFrom", &TweenAnimation::isFrom),
        Field("autoPlay", &TweenAnimation::autoPlay),
        Field("autoKill", &TweenAnimation::autoKill),
        Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale),
        Field("vibrato", &TweenAnimation::vibrato),
        Field("elasticity", &TweenAnimation::elasticity),
        Field("id", &TweenAnimation::id),
    });
}

}  // namespace pelomir::platform::tween
