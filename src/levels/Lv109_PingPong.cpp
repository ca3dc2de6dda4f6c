/*
 * Settles a serve when a level event names StartPingpong: the bat trigger's isEnter flag picks the
 * outcome, and the winning branch returns before the ball or its drag is touched.
 */
#include "levels/Lv109_PingPong.h"

#include "blocks/touch/TriggerEnterSetup.h"
#include "blocks/touch/UIDragTrigger.h"
#include "engine/NodeController.h"
#include "platform/physics/Rigidbody2D.h"

namespace pelomir {
using namespace platform;

void Lv109_PingPong::StartPingpong() {
    TriggerEnterSetup* bat = batTrigger.Get();
    if (bat && bat->isEnter) {
        if (NodeController* win = ncWin.Get()) win->CheckCompletion();
        return;
    }
    if (Rigidbody2D* b = ball.Get()) {
        // Gravity goes first, so it no longer bends the path the push gives.
        b->SetGravityScale(0);
        b->AddForce(force);
    }
    if (UIDragTrigger* d = ballDrag.Get()) d->SetEnabled(false);
}

bool Lv109_PingPong::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "StartPingpong") return false;
    StartPingpong();
    return true;
}

}  // namespace pelomir
