#pragma once
// The records behind the level selection: one cell per main-line level, ten to a page.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelomir {

struct LevelCell {
    int32_t Level = 0;  // 1-based
    bool IsUnlock = false;
    bool IsClear = false;
    bool HasElement = false;
    // Open and not cleared while a later level is already open: passed over by a skip.
    bool IsSkipped = false;
    // Every tenth level, opened by a video the first time.
    bool IsSpecial = false;
};

struct LevelCellGroup {
    std::vector<LevelCell> Cells;  // up to ten, in level order
};

struct LevelContext {
    int32_t SelectedIndex = 0;  // the page the view is centred on
};

constexpr int32_t CELLS_PER_PAGE = 10;

// Cells from the saved states (0 locked, 1 open, 2 cleared) and each level's element flag.
std::vector<LevelCell> BuildLevelCells(const std::vector<int32_t>& states, const std::vector<bool>& hasElement);
// A new page at every multiple of ten: levels 10k+1 .. 10k+10, the last page the rest.
std::vector<LevelCellGroup> GroupLevelCells(const std::vector<LevelCell>& cells);
// The page of a level index; -1 and other indexes before the first level give page 0.
int32_t PageOfLevel(int32_t levelIndex);

}  // namespace pelomir
