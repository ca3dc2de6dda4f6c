/*
 * Carries out method calls stored as data. InvokeEvent walks a list in order, and InvokeCall finds
 * the target and passes the call to the object itself or to one of its components. Calls that
 * cannot be resolved are logged and skipped, so the rest of the list still runs. EventOnStart and
 * EventOnClick are the triggers here.
 */
#include "engine/EditorEvent.h"

#include "engine/NodeController.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"

namespace pelomir {
using namespace platform;

void InvokeCall(const EventCall& call) {
    SceneObject* target = call.Target.Get();
    if (!target) {
        LogWarn("event", "call {} skipped: its target is {}", call.Method, call.Target.IsSet() ? "destroyed" : "unset");
        return;
    }
    // Without a component name the call is meant for the object itself, which knows just these two
    // methods.
    if (call.Component.empty()) {
        if (call.Method == "SetActive") {
            target->SetActive(call.Bool);
        } else if (call.Method == "Destroy") {
            target->Destroy();
        } else {
            LogError("event", "{}: unknown object method '{}'", target->Path(), call.Method);
        }
        return;
    }
    for (size_t i = 0; i < target->ComponentCount(); ++i) {
        Component& c = target->ComponentAt(i);
        // The first live component with exactly this type name takes the call; later ones of the
        // same type are not tried.
        if (c.TypeName() != call.Component || c.IsDestroying()) continue;
        if (auto* nc = dynamic_cast<NodeController*>(&c); nc && call.Method == "CheckCompletion") {
            nc->CheckCompletion();
            return;
        }
        // Handled before InvokeMethod, so it works for components that are not event receivers,
        // and a receiver cannot redefine it.
        if (call.Method == "SetEnabled") {
            c.SetEnabled(call.Bool);
            return;
        }
        if (auto* r = dynamic_cast<IEventReceiver*>(&c); r && r->InvokeMethod(call.Method, call)) return;
        LogError("event", "{}#{}: unknown method '{}'", target->Path(), call.Component, call.Method);
        return;
    }
    LogError("event", "{}: no component {} for method '{}'", target->Path(), call.Component, call.Method);
}

void InvokeEvent(const EditorEvent& event) {
    // Copied: a call may destroy the component that owns the list.
    EditorEvent calls = event;
    // Each target is resolved when its turn comes, so if one call destroys an object, later calls
    // to it are skipped with a warning.
    for (const EventCall& c : calls) InvokeCall(c);
}

void EventOnStart::OnStart() { InvokeEvent(Event); }
void EventOnClick::Click(PointerEvent&) { InvokeEvent(Event); }

// A new EventCall field has to be listed here too, or the registry does not know it.
void RegisterEditorEventTypes(TypeRegistry& reg) {
    reg.AddRecord<EventCall>("EventCall", {
                                              Field("Target", &EventCall::Target),
                                              Field("Component", &EventCall::Component),
                                              Field("Method", &EventCall::Method),
                                              Field("Bool", &EventCall::Bool),
                                              Field("Int", &EventCall::Int),
                                              Field("Float", &EventCall::Float),
                                              Field("String", &EventCall::String),
                                          });
    reg.AddComponent<EventOnStart>("EventOnStart", {Field("Event", &EventOnStart::Event)});
    reg.AddComponent<EventOnClick>("EventOnClick", {Field("Event", &EventOnClick::Event)});
}

}  // namespace pelomir
