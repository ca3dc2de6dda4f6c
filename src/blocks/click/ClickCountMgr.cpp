/*
 * Keeps a level-wide tap count and lets node actions change it, checks test it and events fire on
 * a chosen value. The current counter is found through a per-context service that its OnStart
 * fills in, so actions depend on that having run. The other classes count on their own: one counts
 * its evaluations, the others write numbers to labels.
 */
#include "blocks/click/ClickCountMgr.h"

#include <charconv>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Result.h"
#include "platform/log/Log.h"
#include "platform/rx/Sources.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

namespace {
struct CounterState {
    Ref<ClickCountMgr> ins;
};
CounterState& S() { return Context::Current().Service<CounterState>(); }

// Changing the count without a counter is an error, whereas ClickCountCheck reads a missing
// counter as 0.
ClickCountMgr& Mgr() {
    ClickCountMgr* m = ClickCountMgr::ins();
    if (!m) throw Error("ClickCountMgr: no tap counter in this level");
    return *m;
}

// The count is updated before the comparison, so eventCount means the new value: going from 2 to 3
// fires events for 3, not 2.
void Change(int32_t delta, bool invoke, int32_t eventCount) {
    ClickCountMgr& m = Mgr();
    m.count.SetValue(m.count.Value() + delta);
    if (invoke) m.ExecuteEvents(eventCount);
}

// Accepts only a string that is an integer from end to end: "-5" passes, "12a", " 12" and "+5" do
// not. A failed parse can still have written to out.
bool ParseInt(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

ClickCountMgr* ClickCountMgr::ins() { return S().ins.Get(); }

void ClickCountMgr::OnStart() {
    S().ins = Ref<ClickCountMgr>(this);
    logSub_ = count.AsObservable().Subscribe(
        [this](const int32_t& v) { LogInfo("level", "{}: tap count {}", Owner().Name(), v); });
}

void ClickCountMgr::ExecuteEvents(int32_t value) {
    if (value == count.Value()) InvokeEvent(events);
}

bool ClickCountMgr::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method != "ExecuteEvents") return false;
    ExecuteEvents(call.Int);
    return true;
}

void AddClickCountAction::OnComplete() {
    Change(+1, isInvokeEvents, count);
    FinishActing = true;
}

void MinusClickCountAction::OnComplete() {
    Change(-1, isInvokeEvents, count);
    FinishActing = true;
}

bool ClickCountCheck::Check() {
    ClickCountMgr* m = ClickCountMgr::ins();
    int32_t v = m ? m->count.Value() : 0;
    return isNotMax ? v < count : v >= count;
}

// Asking changes the answer: each call counts. With Count 3 the results are false, false, true,
// then true until ClearCountAction sets NowCount to 0.
bool CountCheck::Check() {
    ++NowCount;
    return NowCount >= Count;
}

void ClearCountAction::OnComplete() {
    if (auto* c = countCheck.Get()) c->NowCount = 0;
    FinishActing = true;
}

void AddCountAction::OnComplete() {
    ++currentCount;
    if (auto* t = text.Get()) t->SetText(std::to_string(currentCount) + "/" + std::to_string(maxCount));
    FinishActing = true;
}

void NumberChangeAction::OnStart() {
    int32_t v = 0;
    if (auto* t = text.Get(); t && !ParseInt(t->GetText(), v)) t->SetText("0");
}

void NumberChangeAction::change() {
    Text* t = text.Get();
    if (!t) return;
    int32_t v = 0;
    // Resets v because "12a" leaves 12 in it despite failing.
    if (!ParseInt(t->GetText(), v)) v = 0;
    if (changeType == NumChangeType::addition) {
        // With a range of 0 to 99, stepping up from 99 gives 0 when looping and stays at 99
        // otherwise.
        if (v < Max)
            ++v;
        else if (isLoop)
            v = Min;
    } else {
        if (v > Min)
            --v;
        else if (isLoop)
            v = Max;
    }
    t->SetText(std::to_string(v));
}

void NumberChangeAction::OnComplete() {
    change();
    FinishActing = true;
}

void NumberChangeAction::PointerDown(PointerEvent&) {
    // Held: first repeat after 0.7 s, then every 0.1 s.
    Ref<NumberChangeAction> self(this);
    // One handle serves both phases: the delay's callback replaces it with the interval, so
    // clearing repeat_ stops whichever is running.
    repeat_ = rx::Timer(0.7).Subscribe([self](const long&) {
        auto* s = self.Get();
        if (!s) return;
        s->change();
        s->repeat_ = rx::Interval(0.1).Subscribe([self](const long&) {
            if (auto* s2 = self.Get()) s2->change();
        });
    });
}

void NumberChangeAction::PointerUp(PointerEvent&) { repeat_ = {}; }
// Without this, a label disabled while held would go on stepping.
void NumberChangeAction::OnDisable() { repeat_ = {}; }

}  // namespace pelomir
