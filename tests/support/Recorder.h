/*
 * Turns a component's life-cycle hooks into an ordered list of strings. Each is logged as
 * tag.hook, then the callback set for it, if any, runs. Recorders sharing one log show the order
 * between objects.
 */
#pragma once
// A component that records the hooks it receives, for life-cycle tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace pelomir::testing {

struct HookLog {
    std::vector<std::string> calls;
    void Add(const std::string& who, const char* hook) { calls.push_back(who + "." + hook); }
    std::string Joined() const {
        std::string s;
        for (auto& c : calls) s += (s.empty() ? "" : " ") + c;
        return s;
    }
    void Clear() { calls.clear(); }
};

class Recorder : public platform::Component {
public:
    Recorder(HookLog& log, std::string tag, bool updates = false) : log_(log), tag_(std::move(tag)), updates_(updates) {}
    std::function<void()> onCreate, onEnable, onStart, onUpdate, onDisable, onDestroy;

protected:
    void OnCreate() override { Hook("OnCreate", onCreate); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void OnStart() override { Hook("OnStart", onStart); }
    // Without `updates` nothing is logged, so frames do not fill the log, and the call goes to the
    // base.
    void Update() override {
        if (!updates_) return Component::Update();
        Hook("Update", onUpdate);
    }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }

private:
    void Hook(const char* name, const std::function<void()>& fn) {
        // Logged before the callback, so hooks the callback sets off are listed after this one.
        log_.Add(tag_, name);
        if (fn) fn();
    }
    // Held by reference: the log must outlive the recorder, whose OnDestroy still writes to it.
    HookLog& log_;
    std::string tag_;
    bool updates_;
};

}  // namespace pelomir::testing
