#pragma once
// The result marks: a correct mark where a solved level was solved, then the level
// counts as cleared; a reusable wrong mark (a shaking cross) for each wrong move.
#include <deque>

#include "engine/InGameEventsHandler.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {
class Image;
class SceneObject;
}  // namespace pelomir::platform

namespace pelomir {

class InGameResultUiController : public platform::Component {
public:
    platform::AssetKey CorrectMark;  // template of the tick
    platform::AssetKey ErrorMark;    // template of the cross
    platform::Ref<platform::Image> img;  // the full-screen image this sits on

    // Seconds from the correct mark to OnLevelClear, and for which a cross stays.
    static constexpr double CLEAR_DELAY = 1.0;
    static constexpr double ERROR_SECONDS = 1.0;
    // After the clear the tick fades so the level's reveal shows under the finish panel.
    static constexpr float CORRECT_FADE_SECONDS = 0.3f;

    void ShowResult(const InGameEventsHandler::LevelResult& result);

    // The current marks, for the level frame and tests.
    platform::SceneObject* CorrectMarkObject() const { return correct_.Get(); }
    size_t PooledErrorMarks() const { return ErrorPool.size(); }
    bool ClearRaised() const { return clearRaised_; }

    // Idle wrong marks, oldest first.
    std::deque<platform::Ref<platform::SceneObject>> ErrorPool;

protected:
    void OnCreate() override;

private:
    void ShowCorrect(platform::Vec3 at);
    void ShowError(platform::Vec3 at);
    platform::SceneObject* MakeMark(const platform::AssetKey& key);
    platform::Ref<platform::SceneObject> correct_;
    bool solved_ = false;      // a level is solved once: later correct results are ignored
    bool clearRaised_ = false;
};

}  // namespace pelomir
