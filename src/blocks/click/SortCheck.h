#pragma once
// Numbered picks and a multiple-choice panel of toggle buttons.
#include <vector>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeController.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class Image;
}

namespace pelomir {

class SortCheck : public platform::Component, public INodeCompletionCheck, public IEventReceiver {
public:
    std::vector<platform::AssetKey> Numbers;  // number images 1, 2, 3 ...
    std::vector<platform::Ref<platform::Image>> Answer;
    std::vector<platform::Ref<platform::Image>> CurrentOrder;

    void AddOrderList(platform::Image& image);
    void ClearOrderList();
    bool Check() override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
};

// A toggle option; its first child is the "selected" mark.
class selectedBtn : public platform::Component, public platform::ClickHandler {
public:
    platform::Ref<platform::SceneObject> go;
    bool state = false;

    void Click(platform::PointerEvent& e) override;
    void SetState(bool s);

protected:
    void OnStart() override;
};

class selectedBtnMgr : public platform::Component, public IEventReceiver {
public:
    std::vector<platform::Ref<selectedBtn>> seles;
    platform::Ref<platform::Image> wrong;
    platform::Ref<NodeController> an1, an2, nc;
    std::vector<int32_t> answer1{0, 10};
    std::vector<int32_t> answer2{7};
    std::vector<int32_t> answer3{2, 3, 8, 11};
    bool isShow = false;

    void Answer1();
    void Answer2();
    void Answer3();
    void ResetState();
    void ShowWrong();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

private:
    // True when option i is selected exactly when i is in `answer`; shows the wrong
    // mark at the first mismatch.
    bool Matches(const std::vector<int32_t>& answer);
};

}  // namespace pelomir
