#pragma once
// A piece of the 8-column grid: the cells it covers, as offsets from its anchor cell
// (the piece's own position). Dropping it asks `grid` where it goes; a drop the grid
// refuses (half off it, on another piece, between cells) slides back to where it began.
#include <cstdint>
#include <vector>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g90_grid;

class g90_Item : public platform::Component, public IEventReceiver {
public:
    std::vector<int32_t> placeholders;  // cell offsets: +1 a column right, +8 a row down
    platform::Ref<g90_grid> grid;

    // The drop: the grid places the piece, or it goes home.
    void Adsorbent();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnStart() override;

private:
    platform::Vec3 home_{};  // local place at the start of the level
};

}  // namespace pelomir
