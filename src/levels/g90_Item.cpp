#include "levels/g90_Item.h"

#include "blocks/touch/PointerSpace.h"
#include "engine/TweenGlue.h"
#include "levels/g90_grid.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

void g90_Item::OnStart() {
    SettleLayout(Owner());  // a UI piece's place comes from its rectangle's first layout
    home_ = GetTransform().LocalPosition();
}

void g90_Item::Adsorbent() {
    g90_grid* g = grid.Get();
    if (!g || g->Adsorbent(*this)) return;
    // Left lying half over the box it would look placed, and the lid would be refused
    // for a gap the player cannot see.
    TweenLocalMove(Owner(), home_, 0.25f, Ease::OutQuad);
}

bool g90_Item::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Adsorbent") return false;
    Adsorbent();
    return true;
}

}  // namespace pelomir
