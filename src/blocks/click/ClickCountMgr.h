#pragma once
// Level-wide tap counter with its actions and check; a counter of its own node's
// evaluations; numeric labels that count.
#include <cstdint>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Subjects.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

// One per level. `ins` is the instance that most recently had its first frame.
class ClickCountMgr : public platform::Component, public IEventReceiver {
public:
    platform::rx::ObservableValue<int32_t> count{0};
    EditorEvent events;

    static ClickCountMgr* ins();
    // Invokes `events` when `value` equals the counter.
    void ExecuteEvents(int32_t value);
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnStart() override;

private:
    platform::rx::Disposable logSub_;
};

class AddClickCountAction : public NodeCompleteAction {
public:
    bool isInvokeEvents = false;
    int32_t count = 0;
    void OnComplete() override;
};

class MinusClickCountAction : public NodeCompleteAction {
public:
    bool isInvokeEvents = false;
    int32_t count = 0;
    void OnComplete() override;
};

class ClickCountCheck : public platform::Component, public INodeCompletionCheck {
public:
    int32_t count = 0;
    bool isNotMax = false;  // complete while below `count` instead of from it on
    bool Check() override;
};

// Completes on its node's Count-th evaluation.
class CountCheck : public platform::Component, public INodeCompletionCheck {
public:
    int32_t Count = 0;
    int32_t NowCount = 0;
    bool Check() override;
};

class ClearCountAction : public NodeCompleteAction {
public:
    platform::Ref<CountCheck> countCheck;
    void OnComplete() override;
};

// Shows "current/max" on a label.
class AddCountAction : public NodeCompleteAction {
public:
    platform::Ref<platform::Text> text;
    int32_t currentCount = 0;
    int32_t maxCount = 0;
    void OnComplete() override;
};

enum class NumChangeType : int32_t { addition = 0, subtraction = 1 };

// Steps an integer label; held down, it repeats.
class NumberChangeAction : public NodeCompleteAction,
                           public platform::PointerDownHandler,
                           public platform::PointerUpHandler {
public:
    platform::Ref<platform::Text> text;
    NumChangeType changeType = NumChangeType::addition;
    int32_t Min = 0;
    int32_t Max = 99;
    bool isLoop = false;
    bool onPressed = false;  // not read
    float pressTime = 0;     // not read

    void OnComplete() override;
    void change();
    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    platform::rx::Disposable repeat_;
};

void RegisterClickBlockTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
