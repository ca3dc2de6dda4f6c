/*
 * Shows or hides scene objects according to SDK switches, and forwards the privacy buttons to the
 * SDK. The three switch components share one pattern: an event starts a routine, which waits a
 * frame, reads the switch and applies it.
 */
#include "sdk/SalviComponents.h"

#include "sdk/VorkanSdk.h"

namespace pelomir {

using namespace platform;
using VorkanSdk::VorkanSdkController;

namespace {
void SetActiveIfSet(const Ref<SceneObject>& o, bool active) {
    // An unset or destroyed reference is skipped. The value false is applied as well, so an object
    // left active in a template gets hidden.
    if (SceneObject* p = o.Get()) p->SetActive(active);
}
}  // namespace

void SalviNoteMgr::OnCreate() {
    Ref<SalviNoteMgr> self(this);
    handler_ = VorkanSdkController::OnInitSuccess().Add([self](const std::string&) {
        if (SalviNoteMgr* p = self.Get()) p->OnInitSuccess();
    });
}

// The handler would outlive the component otherwise.
void SalviNoteMgr::OnDestroy() { VorkanSdkController::OnInitSuccess().Remove(handler_); }

void SalviNoteMgr::OnInitSuccess() {
    VorkanSdkController::ShowPrivacyPolicy();
    (void)VorkanSdkController::GetKefuState();
    StartRoutine(*this, ShowWhenKefu());
}

Routine SalviNoteMgr::ShowWhenKefu() {
    co_await NextFrame();
    // This reading, a frame after the discarded one, decides what is shown.
    SetActiveIfSet(go, VorkanSdkController::GetKefuState());
}

void SalviAboutUsControl::OnEnable() {
    (void)VorkanSdkController::GetKefuState();
    // Started on each enable, so a switch that changed in between is picked up, whereas
    // SalviEvaControl applies its switch from OnStart.
    StartRoutine(*this, Apply());
}

Routine SalviAboutUsControl::Apply() {
    co_await NextFrame();
    SetActiveIfSet(about, VorkanSdkController::GetKefuState());
}

void SalviEvaControl::OnStart() {
    (void)VorkanSdkController::GetEvaState();
    StartRoutine(*this, Apply());
}

Routine SalviEvaControl::Apply() {
    co_await NextFrame();
    SetActiveIfSet(eva, VorkanSdkController::GetEvaState());
}

void SalviProtocol::ShowUserProtocolDetail() { VorkanSdkController::ShowUserProtocolDetail(); }
void SalviProtocol::ShowPrivacyPolicyDetail() { VorkanSdkController::ShowPrivacyPolicyDetail(); }
void SalviProtocol::SetAgreePrivacyPolicy() { VorkanSdkController::SetAgreePrivacyPolicy(); }

}  // namespace pelomir
