#include "blocks/misc/LevelFlowActions.h"

#include "platform/device/Log.h"
#include "platform/device/WebPage.h"

namespace pelomir {
using namespace platform;

void OpenUrlAction::OnComplete() {
    FinishActing = true;
    if (auto r = WebPage::Current().Open(URL); !r) LogWarn("level", "OpenUrlAction: {}", r.error());
}

void VelkEventAction::OnComplete() {
    InvokeEvent(velkEvent);
    FinishActing = true;
}

}  // namespace pelomir
