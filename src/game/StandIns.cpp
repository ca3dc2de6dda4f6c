/*
 * Shows a paged grid of levels and a short notice line. The list builds its fixed parts once, then
 * ShowPage replaces the cells on each page turn, reading the level states afresh. A tap on a cell
 * publishes the level's index and the list does nothing more with it. The notice line is created
 * under the same canvas but works alone, driven by messages from the broker.
 */
#include "game/StandIns.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "game/PlainUi.h"
#include "platform/rx/Rx.h"
#include "ui/ShowNoticeMessage.h"

namespace pelomir {

using namespace platform;
using namespace plainui;

namespace {
constexpr int COLUMNS = 4, ROWS = 5, PER_PAGE = COLUMNS * ROWS;

// Rounds up: 41 levels give (41 + 19) / 20 = 3 pages. No levels still give one page, which keeps
// the range in ShowPage valid.
int PageCount() { return std::max(1, (GameManager::TotalLevelCount() + PER_PAGE - 1) / PER_PAGE); }
}  // namespace

// ---- level list ----

void PlainLevelList::OnCreate() {
    // Build must come first, since ShowPage returns at once without a grid.
    Build();
    // A negative current level opens the first page; level index 25 opens page_ 1, shown as 2.
    int current = std::max(0, GameManager::CurrentLevel());
    ShowPage(current / PER_PAGE);
}

void PlainLevelList::Build() {
    SceneObject& canvas = ScreenCanvas("Canvas", &Owner(), 0);
    SceneObject& bg = Ui("Background", &canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Panel(bg, CREAM, 0, false).RaycastTarget = false;

    SceneObject& title = Ui("Title", &canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {0, 80});
    Label(title, "选择关卡", 48, INK, true);
    SceneObject& stats = Ui("Stats", &canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, -150}, {0, 50});
    // These counts are read once, so turning a page doesn't refresh them.
    Label(stats,
          fmt::format("已通过 {} / {} 关    钥匙 {}", GameManager::PassedLevelCount(), GameManager::TotalLevelCount(),
                      GameManager::KeyCount()),
          30, MUTED, false);

    SceneObject& grid = Ui("Grid", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {4 * 150, 5 * 150});
    grid_ = &grid;

    Button& prev = PillButton(canvas, "Prev", "上一页", {0.5f, 0}, {-220, 140}, {180, 80}, TEAL);
    Button& next = PillButton(canvas, "Next", "下一页", {0.5f, 0}, {220, 140}, {180, 80}, TEAL);
    // Stepping past either end is harmless, as ShowPage clamps the page.
    clicks_.push_back(prev.Clicked().Connect([this] { ShowPage(page_ - 1); }));
    clicks_.push_back(next.Clicked().Connect([this] { ShowPage(page_ + 1); }));
    SceneObject& pl = Ui("Page", &canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 140}, {200, 60});
    pageLabel_ = &Label(pl, "", 30, MUTED, false);
    if (PageCount() == 1) {
        prev.Owner().SetActive(false);
        next.Owner().SetActive(false);
        pl.SetActive(false);
    }
    SceneObject& toast = SceneObject::Create("Notices", &canvas);
    toast.AddComponent<PlainNoticeToast>();
}

void PlainLevelList::ShowPage(int page) {
    SceneObject* grid = grid_.Get();
    if (!grid) return;
    page_ = std::clamp(page, 0, PageCount() - 1);
    for (size_t i = 0; i < grid->ChildCount(); ++i) grid->Child(i).Destroy();
    // These connections belong to the cells being replaced; the page buttons' own are kept apart
    // in clicks_.
    cellClicks_.clear();
    auto states = GameManager::CurrentLevelClearState();
    int first = page_ * PER_PAGE;
    int last = std::min(GameManager::TotalLevelCount(), first + PER_PAGE);
    for (int level = first; level < last; ++level) {
        int slot = level - first;
        // Cell centres are 150 apart around the grid's middle, with y pointing up. Slot 6 is
        // column 2, row 1, so x = (2 - 1.5) * 150 = 75 and y = (2 - 1) * 150 = 150.
        float x = (static_cast<float>(slot % COLUMNS) - 1.5f) * 150;
        float y = (2.0f - static_cast<float>(slot / COLUMNS)) * 150;
        // A level past the end of the saved states counts as 0, locked.
        int state = level < static_cast<int>(states.size()) ? states[level] : 0;
        bool special = GameManager::IsSPLevel(level);
        Color face = state == GameManager::CLEARED ? GREEN : state == GameManager::UNLOCKED ? ORANGE : GREY;
        std::string name = fmt::format("Level{:03d}", level + 1);
        SceneObject& cell = Ui(name.c_str(), grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {128, 128});
        auto& faceImage = Panel(cell, face, 28, true);
        if (special) {  // a yellow glow marks the special slot
            faceImage.ShadowColor = YELLOW;
            faceImage.ShadowOffset = {0, 0};
            faceImage.ShadowSoftness = 14;
        }
        auto& button = cell.AddComponent<Button>();
        SceneObject& num = Ui("Number", &cell, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, {0, 0});
        Label(num, std::to_string(level + 1), 48, WHITE, true);
        const char* mark = state == GameManager::CLEARED ? "已通过" : state == GameManager::UNLOCKED ? "" : "未解锁";
        // On a special level this replaces both the locked and the open mark, but a cleared one
        // keeps its cleared mark.
        if (special && state != GameManager::CLEARED) mark = "特别关";
        SceneObject& tag = Ui("Tag", &cell, {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 34});
        Label(tag, mark, 22, WHITE, true);
        // `level` is captured by value because the loop variable is gone by the time of a tap. It
        // counts from 0, one less than the number on the cell.
        cellClicks_.push_back(button.Clicked().Connect([level] { LevelSelectionEventsHandler::OnLevelSelected().OnNext(level); }));
    }
    if (auto* t = pageLabel_.Get()) t->SetText(fmt::format("{} / {}", page_ + 1, PageCount()));
}

// ---- notices ----

void PlainNoticeToast::OnCreate() {
    SceneObject& box = Ui("Toast", &Owner(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 280}, {600, 96});
    Panel(box, Color{0.17f, 0.17f, 0.17f, 0.92f}, 28, true).RaycastTarget = false;
    SceneObject& t = Ui("Text", &box, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-32, 0});
    text_ = &Label(t, "", 30, WHITE, false);
    // Hidden until the first notice. The box and text are in place before the subscription below
    // can use them.
    box.SetActive(false);
    box_ = &box;
    // The subscriber count includes this subscription, so more than 1 means someone else shows the
    // notice. AddTo ties the subscription to this component.
    rx::MessageBroker::Current()
        .Messages<ShowNoticeMessage>()
        .Subscribe([this](const ShowNoticeMessage& m) {
            // Only when no notice panel is listening besides this.
            if (rx::MessageBroker::Current().SubscriberCount<ShowNoticeMessage>() > 1) return;
            if (auto* t = text_.Get()) t->SetText(m.Message);
            if (auto* b = box_.Get()) b->SetActive(true);
            // The timer holds a reference to the box instead of `this`, and checks it before
            // hiding the box.
            Ref<SceneObject> ref = box_;
            // Each notice shown starts its own two seconds, in unscaled time, and stores the new
            // timer in hide_.
            hide_ = rx::Timer(2.0, rx::TimeKind::Unscaled).Subscribe([ref](const long&) {
                if (auto* b = ref.Get()) b->SetActive(false);
            });
        })
        .AddTo(*this);
}

}  // namespace pelomir
