#pragma once
// Small components of the SDK's screens, placed in templates.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Routine.h"

namespace pelomir {

// On SDK start-up success: the privacy notice, then `go` shown when the customer-service
// switch is on.
class SalviNoteMgr : public platform::Component {
public:
    platform::Ref<platform::SceneObject> go;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnInitSuccess();
    platform::Routine ShowWhenKefu();
    uint64_t handler_ = 0;
};

// `about` shown (a frame after each enable) when the customer-service switch is on.
class SalviAboutUsControl : public platform::Component {
public:
    platform::Ref<platform::SceneObject> about;

protected:
    void OnEnable() override;

private:
    platform::Routine Apply();
};

// `eva` shown (a frame after the first frame) when the rating switch is on.
class SalviEvaControl : public platform::Component {
public:
    platform::Ref<platform::SceneObject> eva;

protected:
    void OnStart() override;

private:
    platform::Routine Apply();
};

// Handlers for the privacy buttons.
class SalviProtocol : public platform::Component {
public:
    void ShowUserProtocolDetail();
    void ShowPrivacyPolicyDetail();
    void SetAgreePrivacyPolicy();
};

// Marks the advert manager's object in templates; no behaviour.
class SalviADMgr : public platform::Component {};

}  // namespace pelomir
