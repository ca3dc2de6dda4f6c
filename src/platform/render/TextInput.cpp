#include "platform/render/TextInput.h"

#include <SDL.h>

#include "platform/core/Context.h"

namespace pelomir::platform {

TextInput& TextInput::Current() { return Context::Current().Service<TextInput>(); }

bool TextInput::IsActive() {
    Context* c = Context::CurrentOrNull();
    TextInput* t = c ? c->Find<TextInput>() : nullptr;
    return t && t->Active();
}

void TextInput::Begin(const void* owner, RectF area) {
    owner_ = owner;
    events_.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w), static_cast<int>(area.h)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
}

void TextInput::End(const void* owner) {
    if (owner_ != owner) return;
    owner_ = nullptr;
    events_.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void TextInput::Push(Event e) {
    if (owner_) events_.push_back(std::move(e));
}

std::vector<TextInput::Event> TextInput::Take() {
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

}  // namespace pelomir::platform
