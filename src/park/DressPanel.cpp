/*
 * Builds the outfit panel from the hangup settings, one row per element and one cell per outfit,
 * then refreshes it from the live data. Messages show, refresh and close the panel; each refresh
 * passes from panel to row to cell. A cell stores neither its element nor its index but reads both
 * from its place in the hierarchy, and its marks decide what a click does. Rows are built once and
 * must exist before a refresh has any effect.
 */
#include "park/DressPanel.h"

#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "park/ParkUi.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/ui/RectTransform.h"
#include "sdk/RewardedVideo.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {

using namespace platform;

namespace {
constexpr const char* LOG = "park";

// Rows stack downward, cells run rightward: each copy is placed by its index.
void PlaceCopy(SceneObject& copy, const Ref<SceneObject>& templ, size_t index, bool vertical, float gap) {
    auto* r = copy.GetComponent<RectTransform>();
    auto* t = templ ? templ->GetComponent<RectTransform>() : nullptr;
    if (!r || !t) return;
    // The step is the template's size plus the gap: a cell 100 wide with gap 16 puts index 2 at
    // 232 right of the template, and index 0 exactly on it.
    float step = (vertical ? t->SizeDelta.y : t->SizeDelta.x) + gap;
    r->AnchoredPosition = t->AnchoredPosition;
    if (vertical) {
        r->AnchoredPosition.y -= step * static_cast<float>(index);
    } else {
        r->AnchoredPosition.x += step * static_cast<float>(index);
    }
    r->Refresh();
}

// Gives null when the template or parent is gone or cloning fails, so callers skip that entry. The
// copy is activated in case its template is kept hidden.
SceneObject* CopyOf(const Ref<SceneObject>& templ, SceneObject* parent) {
    if (!templ || !parent) return nullptr;
    auto copy = Clone(*templ, parent);
    if (!copy) {
        LogError(LOG, "outfit panel: {}", copy.error());
        return nullptr;
    }
    (*copy)->SetActive(true);
    return *copy;
}
}  // namespace

// ---- DressGrid ----

std::string DressGrid::ElementName() const {
    // The row is exactly two levels up: the cell's parent is the grid root, and that root's parent
    // carries ElementDressGrid. Another layer between them would make the name empty.
    SceneObject* parent = Owner().Parent();
    SceneObject* row = parent ? parent->Parent() : nullptr;
    auto* grid = row ? row->GetComponent<ElementDressGrid>() : nullptr;
    return grid ? grid->ElementName : std::string();
}

bool DressGrid::IsElementUnlock() const {
    const auto* data = HangupManager_New::FindElementDressData(ElementName());
    // An element without data counts as locked.
    return data && data->bElementUnlock;
}

// The sibling position is the outfit index sent to UseDress and UnlockDress, so reordering the
// cells or inserting an object before them changes which outfit a click means.
int32_t DressGrid::DressIndex() const { return static_cast<int32_t>(Owner().SiblingIndex()); }

void DressGrid::OnCreate() { park::OnClick(GetComponent<Button>(), *this, [this] { Click(); }); }

// The element's lock overrides the outfit's own state: a worn outfit of a locked element shows
// only the lock, while an unowned outfit of an unlocked element shows the video mark. Both are
// dimmed.
void DressGrid::SetMarks(bool owned, bool worn) {
    bool unlocked = IsElementUnlock();
    park::SetActive(goIsUsing, worn && unlocked);
    park::SetActive(goLockFlag, !unlocked);
    park::SetActive(goWatchVideoFlag, unlocked && !owned);
    bool dim = !unlocked || !owned;
    if (auto* img = imgDressSprite.Get()) {
        // Shape-drawn outfits are tinted part by part.
        for (auto* g : img->Owner().GetComponentsInChildren<Graphic>(true)) {
            // An image with no sprite but with children is only a holder for the drawn parts, so
            // its own tint is left alone.
            if (g == img && img->Sprite.empty() && img->Owner().ChildCount() > 0) continue;
            g->Tint = dim ? clrLock : clrUnlock;
        }
    }
}

void DressGrid::InitView(const DressDataSetting& setting) {
    if (auto* img = imgDressSprite.Get(); img && !setting.sprite.empty()) img->Sprite = setting.sprite.key;
    park::SetActive(goNewFlag, false);
    SetMarks(setting.bUnlock, setting.bUsing);
}

void DressGrid::UpdateView(const DressData& data) {
    SetMarks(data.bUnlock, data.bUsing);
    park::SetActive(goNewFlag, data.bNew);
}

// The visible marks are the state here, not the data: no mark means owned and ready to wear, the
// video mark offers the unlock, and a worn or locked outfit ignores the click.
void DressGrid::Click() {
    auto shown = [](const Ref<SceneObject>& o) { return o && o->ActiveSelf(); };
    std::string element = ElementName();
    int32_t i = DressIndex();
    if (!shown(goIsUsing) && !shown(goWatchVideoFlag) && !shown(goLockFlag)) {
        HangupManager_New::UseDress(element, i);
    } else if (shown(goWatchVideoFlag)) {
        // The unlock callback holds copies of the element and index, so it does not need this cell
        // to be alive when it runs.
        RequestRewardedVideo(*this, {VorkanSdk::VorkanAdSdkController::AdEvent::skin,
                                     [element, i] { HangupManager_New::UnlockDress(element, i); },
                                     [](const std::string& text) { park::Notice(text); }});
    }
}

// ---- ElementDressGrid ----

void ElementDressGrid::InitView(const ElementDressDataSetting& setting) {
    if (auto* t = txtElementName.Get()) t->SetText(setting.ElementName ? setting.ElementName->MLT.Text() : setting.name);
    park::SetActive(txtUnlockLevel, false);
    if (setting.LevelInfo) {
        // A negative index means the level was not found, and the label stays hidden. Indexes
        // count from 0, so index 4 is shown as level 5.
        int32_t index = GameManager::GetLevelIndex(setting.LevelInfo.get());
        if (auto* t = txtUnlockLevel.Get(); t && index >= 0) {
            t->SetText("关卡" + std::to_string(index + 1) + "解锁");
            t->Owner().SetActive(true);
        }
    }
    // Must be set before the cells are initialised, because their SetMarks looks up the lock state
    // through this name.
    ElementName = setting.name;
    for (const auto& outfit : setting.dressDataSettings) {
        auto* cell = CopyOf(DressGridTemplate, transDressGridRoot.Get());
        auto* grid = cell ? cell->GetComponent<DressGrid>() : nullptr;
        if (!grid) continue;
        // The size is read before the cell is appended, so it is this cell's index and a failed
        // copy leaves no gap.
        PlaceCopy(*cell, DressGridTemplate, dressGrids.size(), false, 16);
        dressGrids.emplace_back(grid);
        grid->InitView(outfit);
    }
}

void ElementDressGrid::UpdateView(const ElementDressData& data) {
    // When the data's name is just the setting's key, the label keeps the text chosen in InitView.
    if (auto* t = txtElementName.Get(); t && data.elementName != ElementName) t->SetText(data.elementName);
    // Cells and data pair up by position, stopping at the shorter list.
    for (size_t i = 0; i < dressGrids.size() && i < data.listDressData.size(); ++i)
        if (auto* g = dressGrids[i].Get()) g->UpdateView(data.listDressData[i]);
}

// ---- DressPanel ----

void DressPanel::OnCreate() {
    Owner().SetActive(false);
    auto& broker = rx::MessageBroker::Current();
    // A refresh that arrives before the rows exist loops over nothing and does no harm.
    broker.Messages<UpdateDressMsg>().Subscribe([this](const UpdateDressMsg&) { UpdateView(); }).AddTo(*this);
    broker.Messages<ShowDressPanelMsg>().Subscribe([this](const ShowDressPanelMsg&) { Owner().SetActive(true); }).AddTo(*this);
    broker.Messages<CloseDressPanelMsg>()
        .Subscribe([this](const CloseDressPanelMsg&) {
            // The closing animation may outlast the panel, so the callback holds a Ref and checks
            // it.
            Ref<SceneObject> self(&Owner());
            auto hide = [self] {
                if (auto* o = self.Get()) o->SetActive(false);
            };
            if (auto* ac = GetComponent<PanelAnimationController>()) {
                // A repeated close message during the animation is ignored.
                if (!ac->IsClosing()) ac->Close(hide);
            } else {
                hide();
            }
        })
        .AddTo(*this);
}

void DressPanel::OnStart() {
    InitView();
    UpdateView();
}

void DressPanel::InitView() {
    // A second call would append every row again.
    if (built_) return;
    built_ = true;
    auto setting = HangupManager_New::Setting();
    if (!setting) return;
    for (const auto& e : setting->elementDressDataSettings) {
        auto* row = CopyOf(ElementGridTemplate, ElementGridRoot.Get());
        auto* grid = row ? row->GetComponent<ElementDressGrid>() : nullptr;
        if (!grid) continue;
        PlaceCopy(*row, ElementGridTemplate, elementDressGrids.size(), true, 10);
        elementDressGrids.emplace_back(grid);
        grid->InitView(e);
    }
}

void DressPanel::UpdateView() {
    for (auto& row : elementDressGrids) {
        auto* grid = row.Get();
        if (!grid) continue;
        // A row whose element has no data keeps its current look.
        if (const auto* data = HangupManager_New::FindElementDressData(grid->ElementName)) grid->UpdateView(*data);
    }
}

}  // namespace pelomir
