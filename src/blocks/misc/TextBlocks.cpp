/*
 * Writes a label's text or compares it with an expected one; a missing label makes the check fail
 * but still lets the actions finish.
 */
#include "blocks/misc/TextBlocks.h"

#include "language/MultiLanguageText.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

void ChangeTextAction::OnComplete() {
    if (Text* t = text.Get()) t->SetText(tr);
    FinishActing = true;
}

void SetTextAction::OnComplete() {
    if (Text* t = text.Get()) t->SetText(mlt ? mlt->MLT.Text() : textSet);
    FinishActing = true;
}

bool TextCheck::Check() {
    Text* t = text.Get();
    if (!t) return false;
    return t->GetText() == (mLT ? mLT->MLT.Text() : tr);
}

}  // namespace pelomir
