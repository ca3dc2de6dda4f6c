#pragma once
// Text entry for the focused input field. The window turns the system's text
// events (committed text, IME composition, editing keys) into these events; tests
// push them directly. While active, key presses belong to the text, not to the
// game's key bindings (sensor keys check Active()).
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace pelomir::platform {

class TextInput {
public:
    struct Event {
        enum class Kind { Commit, Composition, Backspace, Delete, Left, Right, Home, End, Submit, Cancel };
        Kind kind;
        std::string text;  // Commit, Composition (the text being composed)
    };

    static TextInput& Current();
    static bool IsActive();

    // Starts text entry; the rectangle (logical pixels) is where the IME puts its window.
    void Begin(const void* owner, RectF area);
    void End(const void* owner);
    bool Active() const { return owner_ != nullptr; }
    const void* Owner() const { return owner_; }

    void Push(Event e);
    std::vector<Event> Take();

private:
    const void* owner_ = nullptr;
    std::vector<Event> events_;
};

}  // namespace pelomir::platform
