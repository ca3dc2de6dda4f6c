/*
 * Replays a scripted level without drawing and collects the player's report and a hash of the
 * final state. The script is parsed first, then result notices are connected before the player
 * starts, so none raised during the start is missed. Layout and the rebuild handler follow, and
 * only then does the run begin.
 */
#include "blocks/LevelPlay.h"

#include <nlohmann/json.hpp>

#include "blocks/misc/LevelRebuild.h"
#include "engine/InGameEventsHandler.h"
#include "engine/StateHash.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "save/SaveHandler.h"

namespace pelomir {
using namespace platform;

Result<Vec2> ObjectScreenCentre(SceneObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) {
        rt->Refresh();
        return rt->ScreenCenter();
    }
    Camera* cam = Camera::Main();
    if (!cam) return Fail("no main camera to place a world object on the screen");
    // The collider's centre comes first; the transform's position is the fallback when there is
    // none.
    if (auto c = ColliderCentre(object)) return cam->WorldToScreen({c->x, c->y, 0});
    return cam->WorldToScreen(object.GetTransform().Position());
}

rx::Disposable WatchLevelResults(InputScriptPlayer& player) {
    // The subscription keeps this bare pointer, so it must be dropped before the player is
    // destroyed.
    InputScriptPlayer* p = &player;
    return InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [p](const InGameEventsHandler::LevelResult& r) {
            if (r.IsClear)
                p->NoteClear();
            else
                p->NoteWrong();
        });
}

Result<ReplayOutcome> ReplayLevelScript(std::string_view scriptKey) {
    auto doc = Content::Current().LoadJson(scriptKey);
    if (!doc) return doc.failure();
    auto script = InputScript::Parse(**doc, std::string(scriptKey) + ".json");
    if (!script) return script.failure();
    ReplayOutcome out;
    if ((*doc)->contains("stateHash") && (**doc)["stateHash"].is_string()) out.expectedHash = (**doc)["stateHash"].get<std::string>();
    // Copied before the script is moved into the player; the rebuild handler needs it later.
    std::string templateKey = script->templateKey;
    InputScriptPlayer player(std::move(*script), ObjectScreenCentre);
    rx::Disposable watch = WatchLevelResults(player);
    if (auto r = player.Start(); !r) return r.failure();
    // Nothing draws here, and the game's first drawn frame is what lays the rectangles
    // out: without it, tweens and colliders would start at their parents' centres.
    LevelRebuild::LayOutCanvases();
    // A level that rebuilds itself: the same template again, and the script follows it.
    rx::Disposable rebuild = LevelRebuild::InstallStandalone([&player, templateKey] {
        // The old root goes first, so two copies of the level are not both live. If instantiating
        // fails, the error is logged and the player is not rebound.
        if (SceneObject* old = player.Root()) old->Destroy();
        if (auto r = Instantiate(templateKey))
            player.Rebind(**r);
        else
            LogError("level", "rebuild: {}", r.error());
    });
    out.report = player.RunHeadless(10);
    // The root is asked for again because a rebuild may have replaced it; without one the hash
    // stays empty.
    if (SceneObject* root = player.Root()) out.stateHash = StateHashText(*root);
    return out;
}

}  // namespace pelomir
