/*
 * Two timers that end by calling CheckCompletion on a node. CountDown keeps its count in the
 * label's text, not in a field: each Tick parses the label, lowers the number and writes it back.
 * countDownOnEnableSetUp adds up frame time in Update instead.
 */
#include "blocks/misc/TimerBlocks.h"

#include <charconv>
#include <string>

#include "platform/core/Result.h"
#include "platform/log/Log.h"
#include "platform/rx/Sources.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

bool CountDown::Tick() {
    Text* t = text.Get();
    if (!t) return false;
    const std::string& s = t->GetText();
    int32_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole text has to parse: "12" is accepted, while "12s" leaves characters over and an
    // empty text gives an error, so both throw.
    if (ec != std::errc() || end != s.data() + s.size())
        throw Error("CountDown: the label '" + s + "' is not a whole number");
    --n;
    t->SetText(std::to_string(n));
    if (n > 0) return true;
    if (NodeController* nc = NC.Get()) nc->CheckCompletion();
    return false;
}

void CountDown::OnStart() {
    if (Text* t = text.Get()) t->SetText(std::to_string(second));
    // With second = 3 the label reads 2 at once, then 1, and NC runs when the second interval tick
    // reaches 0. With second = 1 NC runs right here and no interval is started.
    if (!Tick()) return;
    Ref<CountDown> self(this);
    ticks_ = rx::Interval(1.0).Subscribe([self](const long&) {
        CountDown* c = self.Get();
        if (!c) return;
        bool more = false;
        try {
            more = c->Tick();
        } catch (const std::exception& e) {
            LogError("level", "{}", e.what());
        }
        // more is still false after an exception, so an unreadable label ends the countdown too.
        if (!more) c->ticks_.Dispose();
    });
}

void countDownOnEnableSetUp::Update() {
    if (hasChecked) return;
    nowTime += Time::Current().DeltaTime();
    if (nowTime > time_) {
        hasChecked = true;
        if (NodeController* n = Nc.Get()) n->CheckCompletion();
    }
}

void countDownOnEnableSetUp::OnDisable() { nowTime = 0; }

}  // namespace pelomir
