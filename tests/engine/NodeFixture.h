#pragma once
// Small blocks and recorders for the node engine's tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/CommandHandler.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "engine/NodeController.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Operators.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

// Every NodeSignal, as "Start(a)", "Complete(b)", "Cancel(c)", "Error(d)"; incomplete
// branches are written with a "!" ("Start(!a)").
class SignalLog {
public:
    SignalLog() {
        sub_ = platform::rx::MessageBroker::Current().Messages<NodeController::NodeSignal>().Subscribe(
            [this](const NodeController::NodeSignal& s) {
                static const char* names[] = {"Start", "Complete", "Cancel", "Error"};
                entries.push_back(std::string(names[static_cast<int>(s.SignalType)]) + "(" +
                                  (s.IsComplete ? "" : "!") + s.Id + ")");
                times.push_back(platform::Time::Current().TimeSinceStart());
                if (onSignal) onSignal(s);
            });
    }
    std::string Joined() const {
        std::string out;
        for (auto& e : entries) out += (out.empty() ? "" : " ") + e;
        return out;
    }
    std::vector<std::string> entries;
    std::vector<double> times;
    std::function<void(const NodeController::NodeSignal&)> onSignal;

private:
    platform::rx::Disposable sub_;
};

// Finishes `Duration` seconds of game time after OnComplete (at once for 0).
class TimedAction : public NodeCompleteAction {
public:
    float Duration = 0;
    int Runs = 0;
    uint64_t LastRunFrame = 0;
    std::string ThrowText;  // OnComplete throws this when set

    void OnComplete() override {
        ++Runs;
        LastRunFrame = platform::Time::Current().FrameCount();
        if (!ThrowText.empty()) throw std::runtime_error(ThrowText);
        endAt_ = platform::Time::Current().TimeSinceStart() + Duration;
        if (Duration <= 0) FinishActing = true;
    }

protected:
    void Update() override {
        if (!FinishActing && endAt_ > 0 && platform::Time::Current().TimeSinceStart() + 1e-6 >= endAt_)
            FinishActing = true;
    }

private:
    double endAt_ = -1;
};

// A check with a fixed answer that counts its calls into a shared log.
class FixedCheck : public platform::Component, public INodeCompletionCheck {
public:
    bool Answer = true;
    bool Throws = false;
    std::string Tag;
    std::vector<std::string>* Calls = nullptr;
    bool Check() override {
        if (Calls) Calls->push_back(Tag);
        if (Throws) throw std::runtime_error("check " + Tag + " broke");
        return Answer;
    }
};

inline std::shared_ptr<NCIdHolder> MakeId(const std::string& id) {
    auto h = std::make_shared<NCIdHolder>();
    h->ID = id;
    return h;
}

// A node on its own object, with an ID when `id` is not empty. The object starts
// inactive so blocks can be added before the node gathers them: call Live().
inline NodeController& MakeNode(const char* name, const std::string& id = {},
                                platform::SceneObject* parent = nullptr) {
    auto& o = platform::SceneObject::Create(name, parent);
    o.SetActive(false);
    auto& n = o.AddComponent<NodeController>();
    if (!id.empty()) n.ID = MakeId(id);
    return n;
}
inline NodeController& Live(NodeController& n) {
    n.Owner().SetActive(true);
    return n;
}
template <class A = TimedAction>
A& AddAction(NodeController& n, float duration, float delay = 0) {
    auto& a = n.Owner().AddComponent<A>();
    a.Duration = duration;
    a.StartDelay = delay;
    return a;
}

// A command whose end the test decides: completes when Finish() is called.
class ManualCommand {
public:
    explicit ManualCommand(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    CommandHandler::Stream Stream() {
        // By value: a running command may be cancelled after this object is gone.
        return subject_.AsObservable()
            .DoOnSubscribe([log = log_, name = name_] { log->push_back("start " + name); })
            .DoOnCancel([log = log_, name = name_] { log->push_back("cancel " + name); });
    }
    void Finish() { subject_.OnCompleted(); }
    void Fail(const std::string& what) {
        subject_.OnError(std::make_exception_ptr(std::runtime_error(what)));
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    platform::rx::Subject<platform::rx::Unit> subject_;
};

inline std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (auto& e : v) out += (out.empty() ? "" : ", ") + e;
    return out;
}

}  // namespace pelomir::testing
