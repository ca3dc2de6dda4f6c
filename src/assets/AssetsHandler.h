#pragma once
// Loads the templates the next screen needs each time the loading scene is entered,
// keeps those a following screen is likely to need, releases the rest, and tells when
// it is done. It never instantiates: the main scene's controller does.
//
// Lists (filled by the game before it switches):
//   PreloadingUiAssets / PreloadingGameAssets - needed at once, loaded one after the
//     other in list order (interface first), so the progress moves per template;
//   PendingAssets - loaded in the background while the next screen runs (started once
//     the screen's own templates are in, so they never queue before them).
// Every template this loader holds sits in one cache with its catalogue handle; at
// each switch the cache keeps what a list of the new screen names and gives the rest
// back to the catalogue. Failed loads are logged with their key and never cached.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetCatalog.h"
#include "platform/rx/Observable.h"

namespace pelomir {

class AssetsHandler {
public:
    using Unit = platform::rx::Unit;

    // Subscribes the switch to the loading scene's notice and the reset of the progress
    // to the main scene's notice. Once per run (later calls change nothing).
    static void Initialize(const platform::rx::Observable<Unit>& onEnterLoadingScene,
                           const platform::rx::Observable<Unit>& onEnterMainScene);

    static std::vector<platform::AssetKey>& PreloadingUiAssets();
    static std::vector<platform::AssetKey>& PreloadingGameAssets();
    static std::vector<platform::AssetKey>& PendingAssets();

    // Fires when a switch's templates are loaded (a newer switch cancels an older one,
    // which then never fires).
    static const platform::rx::Observable<Unit>& OnAssetsLoadingFinish();
    // The current screen's templates in list order (failed ones left out).
    static std::vector<std::shared_ptr<platform::TemplateAsset>> LoadedUiAssets();
    static std::vector<std::shared_ptr<platform::TemplateAsset>> LoadedGameAssets();
    // 0..1 over this switch's templates; 1 when there are none.
    static float LoadingProgress();
    static bool Loading();

    // Starts a switch now (what entering the loading scene does).
    static void Switch();
    // Gives back every cached template no list names.
    static void ReleaseAssets();

    // For tests and tools: the cached keys, and the background loads under way or done.
    static std::vector<std::string> CachedKeys();
    static std::vector<std::string> BackgroundKeys();
};

}  // namespace pelomir
