#pragma once
// The desktop's stand-in for a full-screen advert: a countdown of real seconds, then a
// close button. Pure logic, driven by the frame's unscaled time, so that it behaves the
// same drawn in a window or headless.
#include <string>

namespace pelomir::platform {

enum class AdOverlayKind { RewardVideo, Interstitial, InterstitialVideo };

class AdOverlay {
public:
    enum class Outcome { Showing, Watched, Cancelled };

    AdOverlay(AdOverlayKind kind, std::string placement, double countdownSeconds);

    AdOverlayKind Kind() const { return kind_; }
    const std::string& Placement() const { return placement_; }
    Outcome GetOutcome() const { return outcome_; }
    bool Finished() const { return outcome_ != Outcome::Showing; }

    void Tick(double unscaledSeconds);
    double SecondsLeft() const { return left_; }
    // Whole seconds shown on the countdown (5, 4, ... 1), 0 once it may be closed.
    int CountdownShown() const;
    bool CanClose() const { return outcome_ == Outcome::Showing && left_ <= 0; }

    // The close button: only after the countdown. Returns whether it closed.
    bool Close();
    // The player leaves early (the skip button or the back key): no reward.
    bool Cancel();

private:
    AdOverlayKind kind_;
    std::string placement_;
    double left_;
    Outcome outcome_ = Outcome::Showing;
};

}  // namespace pelomir::platform
