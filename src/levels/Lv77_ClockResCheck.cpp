/*
 * Passes only on an exact text match in all four fields; an unset reference counts as a wrong
 * digit.
 */
#include "levels/Lv77_ClockResCheck.h"

#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

bool Lv77_ClockResCheck::Check() {
    auto reads = [](const Ref<Text>& t, const char* want) { return t.Get() && t.Get()->GetText() == want; };
    return reads(txt1, "0") && reads(txt2, "9") && reads(txt3, "0") && reads(txt4, "0");
}

}  // namespace pelomir
