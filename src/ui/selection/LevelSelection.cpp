/*
 * Runs the level-selection screen and its two panels. On start the screen reads the level states,
 * builds pages of cells and hands them to the scroll view, which binds each page to a recycled
 * view and poses it as the scroll moves. A tap on a cell publishes the level's index as an event;
 * the cell itself starts nothing. The start panel waits for its turn in the panel queue, and the
 * special-level notice is raised by a broker signal. Callbacks hold a Ref to their component and
 * look it up on each call, so a late one finds null and does nothing.
 */
#include "ui/selection/LevelSelection.h"

#include <algorithm>

#include <fmt/core.h>

#include "audio/SoundManager.h"
#include "engine/InGameEventsHandler.h"
#include "engine/NodeController.h"
#include "events/festival/FestivalManager.h"
#include "game/GameAnalysis.h"
#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "ui/PanelAnimationController.h"
#include "ui/PanelQueue.h"

namespace pelomir {

using namespace platform;

namespace {
void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* s = o.Get()) s->SetActive(shown);
}

// Clicks of a button for a component's lifetime.
template <class C, class F>
void OnClick(C& self, const Ref<Button>& button, F act) {
    // A button that is not set is skipped. The Ref is looked up at each click, and AddTo ties the
    // subscription to the component.
    Button* b = button.Get();
    if (!b) return;
    Ref<C> me(&self);
    b->OnClick()
        .Subscribe([me, act](rx::Unit) {
            if (C* c = me.Get()) act(*c);
        })
        .AddTo(self);
}
}  // namespace

// ---- cells -------------------------------------------------------------------------

void LevelCellController::OnCreate() {
    Button* b = GetComponent<Button>();
    if (!b) return;
    Ref<LevelCellController> me(this);
    b->OnClick()
        .Subscribe([me](rx::Unit) {
            if (auto* c = me.Get()) c->Pick();
        })
        .AddTo(*this);
}

// Views are recycled, so each look is set both ways; otherwise the previous level's look would
// remain. BuildLevelCells marks a cleared level as unlocked too, so exactly one of Locking,
// Unlocked and Cleared shows. The element mark can show on a locked cell, but goes once the level
// is cleared.
void LevelCellController::SetCell(const LevelCell& cell) {
    cell_ = cell;
    hasCell_ = true;
    if (Text* t = LevelText.Get()) t->SetText(std::to_string(cell.Level));
    SetShown(Locking, !cell.IsUnlock);
    SetShown(Unlocked, cell.IsUnlock && !cell.IsClear);
    SetShown(Cleared, cell.IsClear);
    SetShown(HasElement, cell.HasElement && !cell.IsClear);
    SetShown(Skipped, cell.IsSkipped);
    SetShown(Special, cell.IsSpecial);
}

void LevelCellController::Pick() {
    if (!hasCell_) return;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Click);
    // Cells count from 1 and listeners get a 0-based index: the cell showing 10 sends 9.
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(cell_.Level - 1);
}

// ---- pages -------------------------------------------------------------------------

void LevelCellGroupController::OnCreate() {
    OnClick(*this, cpButton, [](LevelCellGroupController&) { GameManager::EnterFestivalLevelSelectScene(); });
}

// UpdatePosition skips the animator while the page is inactive but still stores the position, so
// the pose is applied again here.
void LevelCellGroupController::OnEnable() { UpdatePosition(currentPosition); }

// Fills the page's cell views in order and hides the surplus: with ten views and a last page of
// three levels, views 3 to 9 go dark. A view hidden for a short page is switched on again when a
// fuller page reuses it.
void LevelCellGroupController::UpdateContent(const LevelCellGroup& group) {
    for (size_t k = 0; k < LevelCellControllers.size(); ++k) {
        LevelCellController* cell = LevelCellControllers[k].Get();
        if (!cell) continue;
        if (k < group.Cells.size()) {
            cell->SetCell(group.Cells[k]);
            cell->Owner().SetActive(true);
        } else {
            cell->Owner().SetActive(false);
        }
    }
    // front() and back() below need at least one cell.
    if (group.Cells.empty()) return;
    const LevelCell& first = group.Cells.front();
    const LevelCell& last = group.Cells.back();
    // Consecutive pages cycle through the decorations, one shown per page.
    for (auto& d : Decorates) SetShown(d, false);
    // Pages start at levels 1, 11, 21 and 31, so the division gives 0, 1, 2 and 3; with three
    // decorations the fourth page shows the first one again.
    if (!Decorates.empty()) SetShown(Decorates[static_cast<size_t>(first.Level / CELLS_PER_PAGE) % Decorates.size()], true);
    // The badge says a video opens this page's tenth level; a short last page has none.
    SetShown(AdIcon, last.IsSpecial && !last.IsClear && !GameManager::IsSPLevelUnlocked(last.Level - 1));
    // With 23 levels the third page ends at 23 and counts as the last: it gets the bottom
    // decoration, the others get the line.
    bool lastPage = last.Level >= static_cast<int32_t>(GameManager::CurrentLevelClearState().size());
    SetShown(BottomDecorate, lastPage);
    SetShown(Line, !lastPage);
}

void LevelCellGroupController::UpdatePosition(float position) {
    // Stored before the checks, so that a page which cannot be posed now still has the right
    // position for OnEnable.
    currentPosition = position;
    Animator* a = animator.Get();
    if (!a || !a->Enabled() || !a->Owner().ActiveInHierarchy()) return;
    a->Play("Scroll", -1, position);
    a->SetSpeed(0);  // posed by the scroll, not played
}

// ---- the scroll view ---------------------------------------------------------------

void LevelScrollView::OnCreate() {
    // Without a scroller nothing is connected; UpdateData and SelectCell still keep their data and
    // skip the scrolling.
    ScrollView* s = scroller.Get();
    if (!s) {
        LogError("ui", "{}: LevelScrollView without a scroller", Owner().Path());
        return;
    }
    s->Paged = true;
    s->SnapSeconds = ScrollSeconds;
    Ref<LevelScrollView> me(this);
    s->SetCellBinder([me](SceneObject& cell, int index) {
        if (auto* v = me.Get()) v->Bind(cell, index);
    });
    // Every visible page is posed by where it sits in the view: 0.5 centred.
    connections_.push_back(s->PositionChanged().Connect([me](float) {
            LevelScrollView* v = me.Get();
            ScrollView* sv = v ? v->scroller.Get() : nullptr;
            if (!sv) return;
            float stride = sv->CellExtent + sv->Spacing;
            // The lower bound of 1 keeps the division below valid while the view has no size.
            float extent = std::max(1.0f, sv->ViewExtent());
            // Pages without a view at the moment yield no cell and are passed over. With stride
            // and extent both 1000 and the scroll at 1000, page 1 gets 0.5, page 0 gets 0.5 -
            // 1000/2000 = 0 and page 2 gets 1.
            for (int i = 0; i < static_cast<int>(v->items_.size()); ++i)
                if (SceneObject* cell = sv->CellFor(i))
                    if (auto* page = cell->GetComponent<LevelCellGroupController>())
                        page->UpdatePosition(std::clamp(0.5f + (i * stride - sv->Position()) / (2 * extent), 0.0f, 1.0f));
    }));
    // A page change reported by the scroll view updates the context here. After SelectCell the
    // index already matches, so the report for that page has no further effect.
    connections_.push_back(s->SelectionChanged().Connect([me](int index) {
        if (auto* v = me.Get()) v->UpdateSelection(index);
    }));
}

void LevelScrollView::Bind(SceneObject& cell, int index) {
    // An index outside the current items leaves the cell as it was.
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    if (auto* page = cell.GetComponent<LevelCellGroupController>()) page->UpdateContent(items_[static_cast<size_t>(index)]);
}

void LevelScrollView::UpdateData(std::vector<LevelCellGroup> items) {
    // Stored first, because Bind reads items_ when the scroll view asks for cells. The selected
    // index is not reset by new data.
    items_ = std::move(items);
    if (ScrollView* s = scroller.Get()) {
        s->SetItemCount(static_cast<int>(items_.size()));
        s->RefreshCells();
    }
}

void LevelScrollView::SelectCell(int32_t index) {
    // Needs UpdateData to have run, as an empty list refuses every index. The selection starts at
    // 0, so choosing page 0 on a fresh view does not scroll.
    if (index < 0 || index >= static_cast<int32_t>(items_.size()) || index == context_.SelectedIndex) return;
    // Set before scrolling, so the context already names the target page while the view is still
    // moving.
    UpdateSelection(index);
    if (ScrollView* s = scroller.Get()) s->ScrollTo(index, ScrollSeconds);
}

void LevelScrollView::UpdateSelection(int32_t index) {
    if (index == context_.SelectedIndex) return;
    context_.SelectedIndex = index;
    if (ScrollView* s = scroller.Get()) s->RefreshCells();
}

// ---- the screen --------------------------------------------------------------------

void LevelPanelController::OnCreate() {
    OnClick(*this, SignupButton, [](LevelPanelController&) {
        GameAnalysis::SendEvent(GameEvents::Button(GameEvents::LEVEL_SELECT_SIGNIN_BUTTON));
        InGameEventsHandler::OnSignupButtonClick().OnNext({});
    });
}

void LevelPanelController::OnStart() {
    // A level without info keeps its false flag, so the flags stay as long as the states and share
    // their indexes.
    std::vector<int32_t> states = GameManager::CurrentLevelClearState();
    std::vector<bool> elements(states.size(), false);
    for (size_t i = 0; i < states.size(); ++i)
        if (auto info = GameManager::GetLevelInfo(static_cast<int32_t>(i))) elements[i] = info->HasElement;
    if (LevelScrollView* v = ScrollView.Get()) {
        // The data goes in before the selection, since SelectCell checks its index against the
        // items. A current level index of 13 opens page 1, levels 11 to 20.
        v->UpdateData(GroupLevelCells(BuildLevelCells(states, elements)));
        v->SelectCell(PageOfLevel(GameManager::CurrentLevel()));
    }
    if (Text* t = LevelCounterText.Get())
        t->SetText(fmt::format("{}/{}", GameManager::PassedLevelCount(), GameManager::TotalLevelCount()));
    // The festival's notice, the first time ever.
    FestivalManager::ShowTimerPanel(true, false);
}

// ---- start panel -------------------------------------------------------------------

bool& StartGamePanelScript::FirstOpen() {
    // Lives for the process, as the start panel shows once per run of the game.
    static bool firstOpen = true;
    // Returned by reference, so that the queued callback can clear the flag for every later
    // instance.
    return firstOpen;
}

void StartGamePanelScript::OnCreate() {
    OnClick(*this, ContinueButton, [](StartGamePanelScript& p) {
        p.Owner().SetActive(false);
        GameManager::ContinueGame();
    });
}

void StartGamePanelScript::OnStart() {
    // Waits its turn behind the first start's other panels; the run's one showing is
    // spent only when it is seen, so a screen left before keeps it for the next.
    Owner().SetActive(false);
    // Once the flag is spent the panel stays hidden and takes no place in the queue.
    if (!FirstOpen()) return;
    Ref<SceneObject> panel(&Owner());
    PanelQueue::Request(Owner(), PanelTurn::Start, [panel] {
        // Checked again because time may pass between request and turn: another instance may have
        // used the showing, or this panel may be gone. The flag is cleared only past this point.
        if (!FirstOpen() || !panel) return false;
        FirstOpen() = false;
        panel->SetActive(true);
        return true;
    });
}

// ---- special-level notice ----------------------------------------------------------

void SPLevelNoticePanelController::OnCreate() {
    Ref<SPLevelNoticePanelController> me(this);
    // Both buttons share one wiring that differs in the answer. The throttle drops repeated taps
    // on the same button for a second of unscaled time, so it does not depend on the game's time
    // scale; a tap on the other button is stopped by answered_.
    for (auto [button, yes] : {std::pair{&Yes, true}, std::pair{&No, false}}) {
        Button* b = button->Get();
        if (!b) continue;
        b->OnClick()
            .ThrottleFirst(1.0, rx::TimeKind::Unscaled)
            .Subscribe([me, yes = yes](rx::Unit) {
                if (auto* p = me.Get()) p->Answer(yes);
            })
            .AddTo(*this);
    }
    // The game announces a special level not yet opened with a node signal.
    rx::MessageBroker::Current()
        .Messages<NodeController::NodeSignal>()
        .Subscribe([me](const NodeController::NodeSignal& s) {
            // Other node signals pass through the same broker and are ignored. The subscription
            // lasts as long as the component, so a hidden notice can be shown again.
            if (s.Id != GameManager::SHOW_ENTER_SP_LEVEL_NOTICE_NCID) return;
            if (auto* p = me.Get()) p->Show();
        })
        .AddTo(*this);
}

void SPLevelNoticePanelController::OnStart() {
    // Hides the notice at start unless Show has already run, in which case answered_ is false and
    // the panel stays up.
    if (answered_) Owner().SetActive(false);
}

void SPLevelNoticePanelController::Show() {
    // Cleared before activation, so that an OnStart which follows the activation does not hide the
    // panel again.
    answered_ = false;
    Owner().SetActive(true);
}

// Turns false as soon as an answer is given, even while the closing animation still has the panel
// active.
bool SPLevelNoticePanelController::Showing() const { return Owner().ActiveSelf() && !answered_; }

void SPLevelNoticePanelController::Answer(bool yes) {
    // One answer per showing: a tap on the other button while it closes does nothing.
    if (answered_) return;
    answered_ = true;
    Ref<SPLevelNoticePanelController> me(this);
    // With an animation controller this is handed to Close, without one it runs at once. The panel
    // is looked up again because it may be gone by then; the choice is passed to the game either
    // way.
    auto then = [me, yes] {
        if (auto* p = me.Get()) p->Owner().SetActive(false);
        yes ? GameManager::EnterSpLevel() : GameManager::SkipSpLevel();
    };
    if (PanelAnimationController* a = ac.Get())
        a->Close(then);
    else
        then();
}

// ---- registration ------------------------------------------------------------------

void RegisterLevelSelectionTypes(TypeRegistry& reg) {
    using C = LevelCellController;
    // Each field is registered under its member's exact spelling, capitals included. State set at
    // run time, such as currentPosition and answered_, is not registered.
    reg.AddComponent<C>("LevelCellController", {
        Field("Locking", &C::Locking), Field("Unlocked", &C::Unlocked), Field("Cleared", &C::Cleared),
        Field("HasElement", &C::HasElement), Field("Skipped", &C::Skipped), Field("Special", &C::Special),
        Field("LevelText", &C::LevelText),
    });
    using G = LevelCellGroupController;
    reg.AddComponent<G>("LevelCellGroupController", {
        Field("animator", &G::animator), Field("AdIcon", &G::AdIcon), Field("cpButton", &G::cpButton),
        Field("LevelCellControllers", &G::LevelCellControllers), Field("Decorates", &G::Decorates),
        Field("BottomDecorate", &G::BottomDecorate), Field("Line", &G::Line),
    });
    using V = LevelScrollView;
    reg.AddComponent<V>("LevelScrollView", {Field("scroller", &V::scroller), Field("ScrollSeconds", &V::ScrollSeconds)});
    using P = LevelPanelController;
    reg.AddComponent<P>("LevelPanelController", {
        Field("ScrollView", &P::ScrollView), Field("LevelCounterText", &P::LevelCounterText),
        Field("SignupButton", &P::SignupButton),
    });
    using S = StartGamePanelScript;
    reg.AddComponent<S>("StartGamePanelScript", {Field("ContinueButton", &S::ContinueButton)});
    using N = SPLevelNoticePanelController;
    reg.AddComponent<N>("SPLevelNoticePanelController", {Field("Yes", &N::Yes), Field("No", &N::No), Field("ac", &N::ac)});
}

}  // namespace pelomir
