#pragma once
// A short burst each time its object is switched on: every child flies out from the
// centre to where it was authored, spinning in, then fades away.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pelomir {

class CelebrationBurst : public platform::Component {
public:
    float Seconds = 0.7f;      // flight
    float FadeDelay = 0.6f;    // after the flight, before fading
    float FadeSeconds = 0.4f;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    std::vector<platform::Vec2> homes_;  // authored anchored positions
};

}  // namespace pelomir
