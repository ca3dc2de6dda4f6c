#include "platform/render/TextInput.h"

#include <SDL.h>

#include "platform/core/Context.h"
#include "platform/render/RenderSystem.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A page gets no system text entry, and a phone shows its keyboard only for a focused
// HTML field: an invisible one is laid over the game's field while it edits. What a
// phone's keyboard puts in it comes back as committed text; a desktop's keys arrive
// through SDL as elsewhere (SDL keeps them out of the HTML field).
EM_JS(void, pelomir_show_page_field, (float x, float y, float w, float h), {
    var f = document.getElementById("pelomir-text");
    if (!f) {
        f = document.createElement("input");
        f.id = "pelomir-text";
        f.type = "text";
        f.setAttribute("autocomplete", "off");
        f.setAttribute("autocapitalize", "characters");
        f.setAttribute("spellcheck", "false");
        // 16px: smaller text makes some phones zoom the page when the field takes focus.
        f.style.cssText = "position:fixed;opacity:0;font-size:16px;border:0;padding:0;margin:0;z-index:10";
        f.addEventListener("input", function(e) {
            if (e.isComposing || !f.value) return;
            Module.ccall("pelomir_text_typed", null, ["string"], [f.value]);
            f.value = "";
        });
        f.addEventListener("compositionend", function() {
            if (!f.value) return;
            Module.ccall("pelomir_text_typed", null, ["string"], [f.value]);
            f.value = "";
        });
        document.body.appendChild(f);
    }
    var c = Module["canvas"].getBoundingClientRect();
    f.style.left = (c.left + x * c.width) + "px";
    f.style.top = (c.top + y * c.height) + "px";
    f.style.width = Math.max(1, w * c.width) + "px";
    f.style.height = Math.max(1, h * c.height) + "px";
    f.style.display = "block";
    f.value = "";
    f.focus();
});

EM_JS(void, pelomir_hide_page_field, (), {
    var f = document.getElementById("pelomir-text");
    if (!f) return;
    f.blur();
    f.style.display = "none";
    Module["canvas"].focus();
});

extern "C" EMSCRIPTEN_KEEPALIVE void pelomir_text_typed(const char* text) {
    using pelomir::platform::TextInput;
    if (TextInput::IsActive()) TextInput::Current().Push({TextInput::Event::Kind::Commit, text});
}
#endif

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
#ifdef __EMSCRIPTEN__
    pelomir_show_page_field(area.x / CANVAS_WIDTH, area.y / CANVAS_HEIGHT, area.w / CANVAS_WIDTH, area.h / CANVAS_HEIGHT);
#endif
}

void TextInput::End(const void* owner) {
    if (owner_ != owner) return;
    owner_ = nullptr;
    events_.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    pelomir_hide_page_field();
#endif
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
