#pragma once
// Editor-bound calls: what a designer wires to a block's event in a template ("when the
// move ends, show the door"). Each call names an object, optionally one of its
// components by registered type name, a method and one argument.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

struct EventCall {
    platform::Ref<platform::SceneObject> Target;
    std::string Component;  // registered type name; empty = the object itself
    std::string Method;
    bool Bool = false;
    int32_t Int = 0;
    float Float = 0;
    std::string String;
};

using EditorEvent = std::vector<EventCall>;

// Components whose public operations can be bound to editor events.
class IEventReceiver {
public:
    virtual ~IEventReceiver() = default;
    // False when the method is unknown to this component.
    virtual bool InvokeMethod(std::string_view method, const EventCall& call) = 0;
};

// Calls every entry in order. A destroyed or missing target is skipped with a log line;
// an unknown method is logged and skipped (content-check reports both before run time).
void InvokeEvent(const EditorEvent& event);
void InvokeCall(const EventCall& call);

// Invokes its event on its first frame (a level restoring recorded states as it opens).
class EventOnStart : public platform::Component {
public:
    EditorEvent Event;

protected:
    void OnStart() override;
};

// Invokes its event on every click of its object (a button bound to an operation).
class EventOnClick : public platform::Component, public platform::ClickHandler {
public:
    EditorEvent Event;
    void Click(platform::PointerEvent& e) override;
};

void RegisterEditorEventTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
