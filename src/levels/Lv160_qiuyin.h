#pragma once
// One-stroke drawing: without lifting the finger, pass over the points in their order.
// A point within `catchRadius` px of the finger joins the stroke (one a frame); lifting the finger
// or putting it down starts the stroke over. The stroke that matches the order wins,
// once. Optional marks light the points and the segments drawn so far; a stroke over
// at least two points that ends without a win completes `ncWrong`; an optional line
// follows the finger from the last point.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {
class NodeController;

class Lv160_qiuyin : public platform::Component {
public:
    static constexpr float CATCH_PX = 20;

    float catchRadius = CATCH_PX;  // as big as the drawn point, so a stroke over it counts

    std::vector<platform::Ref<platform::SceneObject>> goLinePointsCorrect;  // in the order to draw
    platform::Ref<NodeController> ncWin;
    platform::Ref<NodeController> ncWrong;
    std::vector<platform::Ref<platform::SceneObject>> litPoints;  // one per point, shown when it joins
    std::vector<platform::Ref<platform::SceneObject>> segments;   // segment i joins points i and i + 1
    // Optional: a rectangle stretched from the stroke's last point to the finger while it draws.
    platform::Ref<platform::SceneObject> liveLine;

    const std::vector<platform::Vec2>& listScreenPosCorrect() const { return correct_; }
    const std::vector<platform::Vec2>& listTmp() const { return tmp_; }
    bool isRecording() const { return recording_; }
    bool Won() const { return won_; }

protected:
    void OnStart() override;
    void Update() override;

private:
    void ResetStroke();
    void ShowMarks();
    void DrawLiveLine(const platform::Vec2* finger);

    std::vector<platform::Vec2> correct_;
    std::vector<platform::Vec2> cur_;
    std::vector<platform::Vec2> tmp_;
    std::vector<int> tmpIndex_;  // which point each stroke entry is
    bool recording_ = false;
    bool won_ = false;
};

}  // namespace pelomir
