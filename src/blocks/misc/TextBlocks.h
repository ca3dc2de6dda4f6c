#pragma once
// Setting and testing label texts, from plain texts or eight-language text assets
// (read in the current language).
#include <memory>
#include <string>

#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class MLT_Asset;

class ChangeTextAction : public NodeCompleteAction {
public:
    platform::Ref<platform::Text> text;
    std::string tr;
    void OnComplete() override;
};

// The label gets mlt's current-language text when mlt is set, else textSet.
class SetTextAction : public NodeCompleteAction {
public:
    platform::Ref<platform::Text> text;
    std::string textSet;
    std::shared_ptr<MLT_Asset> mlt;
    void OnComplete() override;
};

// Complete when the label holds exactly mLT's current-language text (when set) or tr.
class TextCheck : public platform::Component, public INodeCompletionCheck {
public:
    std::string tr;
    platform::Ref<platform::Text> text;
    std::shared_ptr<MLT_Asset> mLT;
    bool Check() override;
};

}  // namespace pelomir
