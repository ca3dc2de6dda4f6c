/*
 * Writes the key count at start and again whenever GameManager reports a change.
 */
#include "levels/Lv55_Elephant.h"

#include <string>

#include "game/GameManager.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

void Lv55_Elephant::Refresh() {
    if (Text* t = KeyCountText.Get()) t->SetText("X" + std::to_string(GameManager::KeyCount()));
}

void Lv55_Elephant::OnStart() {
    Refresh();
    // The callback holds this component, so its subscription is tied to the component's lifetime.
    GameManager::OnKeyCountChange().Subscribe([this](const int32_t&) { Refresh(); }).AddTo(*this);
}

}  // namespace pelomir
