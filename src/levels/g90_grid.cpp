/*
 * Keeps a map from cells to piece names: a drop frees the piece's old cells, finds the nearest
 * cell as anchor, tests the whole footprint and only then claims it. Check reads the same map.
 */
#include "levels/g90_grid.h"

#include <algorithm>
#include <limits>

#include "audio/SoundManager.h"
#include "engine/TweenGlue.h"
#include "levels/g90_Item.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

// One entry per cell, so a list authored shorter than the grid never reads past its end;
// authored names stay (cells taken from the start).
void g90_grid::OnCreate() { posItem.resize(Pos.size()); }

bool g90_grid::Adsorbent(g90_Item& piece) {
    posItem.resize(Pos.size());
    KillTweensOf(piece.Owner());  // a new drop takes over from a snap still under way
    // Old cells are freed first so a piece can overlap its former place; a refused drop leaves
    // them free. Ownership goes by name, so pieces need distinct names.
    const std::string& name = piece.Owner().Name();
    for (std::string& cell : posItem)
        if (cell == name) cell.clear();

    Vec2 at = piece.GetTransform().Position().xy();
    int anchor = -1;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < Pos.size(); ++i) {
        SceneObject* cell = Pos[i].Get();
        if (!cell) continue;
        float d = Vec2::Distance(at, cell->GetTransform().Position().xy());
        if (d < best) best = d, anchor = static_cast<int>(i);
    }
    // A distance equal to the radius is already refused.
    if (anchor < 0 || best >= distance) return false;

    // Columns count from 1 so a footprint cannot wrap into the next row: anchor 14 is column 7, so
    // offset 1 gives 8 and fits, while offset 2 gives 9 and fails.
    int column = anchor % COLUMNS + 1;
    auto covers = [&](int32_t p) {
        if (p < 0) return false;
        size_t cell = static_cast<size_t>(anchor) + static_cast<size_t>(p);
        return cell < Pos.size() && posItem[cell].empty() && (p % COLUMNS) + column < COLUMNS + 1;
    };
    if (!std::all_of(piece.placeholders.begin(), piece.placeholders.end(), covers)) return false;

    for (int32_t p : piece.placeholders) posItem[static_cast<size_t>(anchor + p)] = name;
    TweenWorldMove(piece.Owner(), Pos[static_cast<size_t>(anchor)].Get()->GetTransform().Position(), 0.12f, Ease::OutQuad);
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_SetPlant);
    return true;
}

bool g90_grid::Check() {
    // A grid without cells never passes.
    return !posItem.empty() && posItem.size() >= Pos.size() &&
           std::none_of(posItem.begin(), posItem.begin() + static_cast<std::ptrdiff_t>(Pos.size()), [](const std::string& s) { return s.empty(); });
}

}  // namespace pelomir
