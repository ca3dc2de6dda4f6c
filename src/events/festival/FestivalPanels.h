#pragma once
// The festival's screen and parts: the list (one red-envelope tile per level), the
// notice panel with the countdown, and the three components of festival levels: the
// catch game (a dropping source and a catcher) and the match strike.
#include <string>
#include <vector>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/time/Routine.h"

namespace pelomir::platform {
class Button;
class SceneObject;
class Text;
class Transform;
}  // namespace pelomir::platform

namespace pelomir {

class NodeController;

// One level's tile: locked, open or cleared, and its number.
class HongBaoGrid : public platform::Component {
public:
    platform::Ref<platform::SceneObject> goLocked, goUnLocked, goPassed;
    platform::Ref<platform::Text> txtLevelIndex;
    platform::Ref<platform::Button> btnGo;

    void UpdateData(bool bUnlock, bool bPassed, int32_t nLevelIndex);
    int32_t LevelIndex() const { return levelIndex; }

protected:
    void OnCreate() override;

private:
    int32_t levelIndex = -1;
};

// The festival list screen.
class SpringFestivalLevelSelect : public platform::Component {
public:
    platform::Ref<platform::Button> btnBack;
    std::vector<platform::Ref<HongBaoGrid>> grids;

protected:
    void OnCreate() override;
    void OnStart() override;
};

// The notice: the countdown face until the festival opens, then the open face.
class SpringFestivalNoticePanel : public platform::Component {
public:
    platform::Ref<platform::SceneObject> goOpen, goTimer;
    platform::Ref<platform::Button> btnGo;
    platform::Ref<platform::Text> txtH, txtM, txtS;

protected:
    void OnCreate() override;
    void Update() override;

private:
    void ShowFace(bool open);
    void Tick();
    bool openFace = false;
};

// The catch game's source: drops a random thing every DuringTime seconds.
class CaiShenCreate : public platform::Component, public IEventReceiver {
public:
    static constexpr size_t BOMB = 3;  // ThingList entry laid in the bomb line

    std::vector<platform::AssetKey> ThingList;
    float DuringTime = 3;
    std::vector<platform::Ref<platform::SceneObject>> boomPosition;  // where the bomb line is laid
    bool canCrate = true;

    void StartCreate();
    void StopCreate() { canCrate = false; }
    // Clears the things still falling and lays a bomb line, then drops again.
    void CreateLineBoom();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

private:
    platform::SceneObject* Drop(const platform::AssetKey& key, platform::SceneObject& parent);
};

// The catch game's catcher: counts ingots and envelopes up to their targets.
class ReciveCaiShen : public platform::Component, public platform::ContactListener2D {
public:
    platform::Ref<NodeController> WinNode, FailNode;
    platform::Ref<platform::Text> HongBaoText, YuanBaoText;
    int32_t HongBaoTargetCount = 0, YuanBaoTargetCount = 0;
    bool AllowOverflow = true;
    int32_t HongBao = 0, YuanBao = 0;
    platform::Ref<CaiShenCreate> csc;

    // What touched the catcher, by the name of its object.
    void Caught(platform::SceneObject& thing);

    void OnCollisionEnter2D(const platform::Collision2D& collision) override;
    void OnTriggerEnter2D(platform::Collider2D& other) override;

protected:
    void OnCreate() override;

private:
    void Win(platform::SceneObject& thing);
    void Fail(platform::SceneObject& thing);
    bool done = false;
};

// The match head: struck when drawn from StartPoint to EndPoint within NeedTime.
class HuaHuoChai : public platform::Component, public platform::ContactListener2D {
public:
    bool isStart = false;
    float NeedTime = 0.5f;
    platform::Ref<NodeController> finishNode;
    platform::Ref<platform::SceneObject> StartPoint, EndPoint;

    void Touched(const std::string& otherName);
    void OnTriggerEnter2D(platform::Collider2D& other) override;

private:
    platform::RoutineId timer{};
};

void RegisterFestivalTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
