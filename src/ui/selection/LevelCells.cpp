/*
 * Turns saved level states into cells, cuts the cells into pages of ten and finds the page of a
 * level; the steps share no state.
 */
#include "ui/selection/LevelCells.h"

namespace pelomir {

std::vector<LevelCell> BuildLevelCells(const std::vector<int32_t>& states, const std::vector<bool>& hasElement) {
    std::vector<LevelCell> cells;
    cells.reserve(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        LevelCell c;
        c.Level = static_cast<int32_t>(i) + 1;
        c.IsUnlock = states[i] > 0;
        c.IsClear = states[i] > 1;
        // A flag list shorter than the states leaves the remaining cells without an element.
        c.HasElement = i < hasElement.size() && hasElement[i];
        c.IsSkipped = states[i] == 1 && i + 1 < states.size() && states[i + 1] > 0;
        c.IsSpecial = c.Level % CELLS_PER_PAGE == 0;
        cells.push_back(c);
    }
    return cells;
}

std::vector<LevelCellGroup> GroupLevelCells(const std::vector<LevelCell>& cells) {
    std::vector<LevelCellGroup> pages;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i % CELLS_PER_PAGE == 0) pages.emplace_back();
        pages.back().Cells.push_back(cells[i]);
    }
    return pages;
}

// The index is 0-based: 9 (level 10) gives page 0, 10 (level 11) gives page 1.
int32_t PageOfLevel(int32_t levelIndex) { return levelIndex > 0 ? levelIndex / CELLS_PER_PAGE : 0; }

}  // namespace pelomir
