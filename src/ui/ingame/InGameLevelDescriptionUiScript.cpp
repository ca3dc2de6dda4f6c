/*
 * Fills the level title once, at creation: the number is laid out from digit images and, unless
 * the title is a special one, the question is taken from the level's data.
 */
#include "ui/ingame/InGameLevelDescriptionUiScript.h"

#include "engine/TweenGlue.h"
#include "game/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/ingame/IngameCommon.h"

namespace pelomir {
using namespace platform;

// An extra level comes before a festival level, and that before the ordinary one. All three count
// from 0, so index 5 is shown as 6; a negative festival index means that none is being played.
int32_t InGameLevelDescriptionUiScript::ShownLevelNumber() {
    if (auto extra = GameManager::CurrentExtraLevel()) return extra->second + 1;
    if (GameManager::CurrentFestivalLevel() >= 0) return GameManager::CurrentFestivalLevel() + 1;
    return GameManager::CurrentLevel() + 1;
}

void InGameLevelDescriptionUiScript::OnCreate() {
    SetActive(goLevelTitile, true);
    ShowNumber(ShownLevelNumber());
    if (!IsSpecialUI) {
        Text* label = text.Get();
        auto info = GameManager::CurrentLevelInfo();
        if (label && info) label->SetText(info->InGameDescription.Text());
    }
}

void InGameLevelDescriptionUiScript::ShowNumber(int32_t number) {
    std::string digits = std::to_string(number < 0 ? 0 : number);
    // Grow the row from its last image when the number is longer than authored.
    while (imgs.size() < digits.size() && !imgs.empty() && imgs.back().Get()) {
        // With three images and the number 1234 one copy is made. A copy that fails ends the
        // growth, and the digits that have an image are still drawn.
        Image& last = *imgs.back().Get();
        auto copy = Clone(last.Owner(), last.Owner().Parent());
        if (!copy) {
            LogError("ui", "level number: {}", copy.error());
            break;
        }
        imgs.push_back((*copy)->GetComponent<Image>());
    }
    float total = 0;
    std::vector<Image*> shown;
    for (size_t i = 0; i < imgs.size(); ++i) {
        Image* img = imgs[i].Get();
        if (!img) continue;
        bool on = i < digits.size();
        // Spare images are switched off: 12 on three images hides the third.
        img->Owner().SetActive(on);
        if (!on) continue;
        size_t d = static_cast<size_t>(digits[i] - '0');
        if (d < Nums.size()) img->Sprite = Nums[d].key;
        // The size has to follow the new sprite before the width is added up, since digits differ
        // in width.
        SetNativeSize(*img);
        if (auto* rt = img->Owner().GetComponent<RectTransform>()) total += rt->SizeDelta.x;
        shown.push_back(img);
    }
    if (shown.empty()) return;
    total += DigitSpacing * static_cast<float>(shown.size() - 1);
    // Centred on the first image's place, left to right.
    auto* firstRt = shown.front()->Owner().GetComponent<RectTransform>();
    if (!firstRt) return;
    // x is the left edge of the next digit. Widths 30, 20 and 30 with spacing 2 give total 84, so
    // the digits start at -42, -10 and 12; the pivot term turns each left edge into an anchored
    // position.
    float x = -total / 2;
    float y = firstRt->AnchoredPosition.y;
    for (Image* img : shown) {
        auto* rt = img->Owner().GetComponent<RectTransform>();
        if (!rt) continue;
        rt->AnchoredPosition = {x + rt->SizeDelta.x * rt->Pivot.x, y};
        x += rt->SizeDelta.x + DigitSpacing;
    }
}

}  // namespace pelomir
