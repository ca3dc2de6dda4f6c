/*
 * Counts an advert down as Tick feeds it seconds, then ends it as watched through Close, or as
 * cancelled through Cancel while it still shows.
 */
#include "platform/bridge/AdOverlay.h"

#include <cmath>

namespace pelomir::platform {

AdOverlay::AdOverlay(AdOverlayKind kind, std::string placement, double countdownSeconds)
    : kind_(kind), placement_(std::move(placement)), left_(countdownSeconds > 0 ? countdownSeconds : 0) {}

void AdOverlay::Tick(double unscaledSeconds) {
    if (outcome_ != Outcome::Showing || unscaledSeconds <= 0) return;
    left_ -= unscaledSeconds;
    if (left_ < 1e-9) left_ = 0;
}

int AdOverlay::CountdownShown() const { return left_ <= 0 ? 0 : static_cast<int>(std::ceil(left_ - 1e-9)); }

bool AdOverlay::Close() {
    if (!CanClose()) return false;
    outcome_ = Outcome::Watched;
    return true;
}

bool AdOverlay::Cancel() {
    if (outcome_ != Outcome::Showing) return false;
    outcome_ = Outcome::Cancelled;
    return true;
}

}  // namespace pelomir::platform
