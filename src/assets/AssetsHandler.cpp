/*
 * Runs each screen change's template loading as a chain of steps driven by the frame loop. Switch
 * cancels the older chain, harvests finished background loads, trims the cache against the new
 * lists and marks a new chain as running. Advance then walks the interface list and the game list,
 * from the cache where it can, and Finish starts the background loads and notifies subscribers.
 * Everything is shared through one State service of the current Context.
 */
#include "assets/AssetsHandler.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/rx/Subjects.h"
#include "platform/time/FrameLoop.h"

namespace pelomir {

using namespace platform;
using TemplateHandle = AssetHandle<TemplateAsset>;

namespace {
// The handle is what gets released when the entry leaves the cache; the asset pointer is what the
// loaded lists receive.
struct Cached {
    std::string key;
    TemplateHandle handle;
    std::shared_ptr<TemplateAsset> asset;
};

// The lists are read live while a chain runs, but total is fixed in Switch. loaded counts the
// templates dealt with, cached and failed ones included, and current is the progress of the one in
// flight.
struct State {
    bool initialized = false;
    std::vector<AssetKey> preUi, preGame, pending;
    rx::Subject<rx::Unit> finish;
    std::vector<Cached> cache;                                      // insertion order
    std::vector<std::pair<std::string, TemplateHandle>> background;  // this screen's
    std::vector<std::shared_ptr<TemplateAsset>> ui, game;
    int total = 0, loaded = 0;
    float current = 0;
    // The chain of the switch under way.
    bool running = false;
    // Tells which list index refers to: false for preUi, true for preGame.
    bool inGame = false;
    size_t index = 0;
    TemplateHandle inFlight;
    // True from the start of a load until its result is taken; CancelChain releases inFlight only
    // in that time.
    bool waiting = false;
    Connection task;
    rx::Disposable onLoading, onMain;
};
State& S() { return Context::Current().Service<State>(); }

// The pointer goes into the cache vector, so it must not be kept across a push or an erase.
Cached* FindCached(State& s, const std::string& key) {
    for (auto& c : s.cache)
        if (c.key == key) return &c;
    return nullptr;
}

bool Named(const std::vector<AssetKey>& list, const std::string& key) {
    return std::any_of(list.begin(), list.end(), [&](const AssetKey& k) { return k.key == key; });
}

// The background loads start once the screen's own templates are in: they would only
// queue before them on the worker.
void StartBackground(State& s) {
    // The started check also keeps a key listed twice from being loaded twice.
    for (const auto& k : s.pending) {
        if (k.key.empty() || FindCached(s, k.key)) continue;
        bool started = std::any_of(s.background.begin(), s.background.end(), [&](const auto& b) { return b.first == k.key; });
        if (!started) s.background.emplace_back(k.key, AssetCatalog::Current().LoadAssetAsync<TemplateAsset>(k.key));
    }
}

// running is cleared before the notice goes out, so a subscriber may call Switch at once and its
// new chain is not stopped here.
void Finish(State& s) {
    s.running = false;
    s.current = 0;
    StartBackground(s);
    s.finish.OnNext({});
}

// One step of the chain: takes every template that is ready (cached ones at once) and
// returns when one has to be waited for or the chain is done.
void Advance(State& s) {
    // One call can take many templates: with a and b cached and c not, it takes a and b, starts c,
    // and returns if c is not ready yet.
    while (s.running) {
        auto& list = s.inGame ? s.preGame : s.preUi;
        auto& out = s.inGame ? s.game : s.ui;
        if (s.index >= list.size()) {
            if (s.inGame) return Finish(s);
            s.inGame = true;
            s.index = 0;
            continue;
        }
        const std::string& key = list[s.index].key;
        if (!s.waiting) {
            s.current = 0;
            if (Cached* c = FindCached(s, key)) {
                ++s.loaded;
                out.push_back(c->asset);
                ++s.index;
                continue;
            }
            s.inFlight = AssetCatalog::Current().LoadAssetAsync<TemplateAsset>(key);
            s.waiting = true;
        }
        if (!s.inFlight.IsDone()) {
            s.current = s.inFlight.Progress();
            return;
        }
        s.waiting = false;
        // Counted before the result is looked at, so a failed template still moves the progress on
        // and the chain cannot stick on it.
        ++s.loaded;
        ++s.index;
        auto r = s.inFlight.Get();
        if (!r) {
            // The screen still opens with the rest; the catalogue logged the cause.
            LogError("assets", "template '{}' left out of this screen: {}", key, r.error());
            s.inFlight.Release();
        } else {
            s.cache.push_back({key, s.inFlight, *r});
            out.push_back(*r);
        }
        s.inFlight = TemplateHandle();
    }
}

// Templates the chain has already taken stay in the cache, where ReleaseAssets decides about them.
void CancelChain(State& s) {
    if (s.running && s.waiting) s.inFlight.Release();
    s.inFlight = TemplateHandle();
    s.running = false;
    s.waiting = false;
}
}  // namespace

void AssetsHandler::Initialize(const rx::Observable<Unit>& onEnterLoadingScene, const rx::Observable<Unit>& onEnterMainScene) {
    State& s = S();
    if (s.initialized) return;
    s.initialized = true;
    s.onLoading = onEnterLoadingScene.Subscribe([](const Unit&) { Switch(); });
    s.onMain = onEnterMainScene.Subscribe([](const Unit&) {
        State& st = S();
        // total is left alone, so LoadingProgress reads 0 after this, or 1 if the switch had no
        // templates.
        st.loaded = 0;
        st.current = 0;
    });
    s.task = FrameLoop::Current().Add(Phase::Update, [](const Tick&) {
        if (auto* st = Context::Current().Find<State>(); st && st->running) Advance(*st);
    });
}

std::vector<AssetKey>& AssetsHandler::PreloadingUiAssets() { return S().preUi; }
std::vector<AssetKey>& AssetsHandler::PreloadingGameAssets() { return S().preGame; }
std::vector<AssetKey>& AssetsHandler::PendingAssets() { return S().pending; }
const rx::Observable<rx::Unit>& AssetsHandler::OnAssetsLoadingFinish() { return S().finish.AsObservable(); }
std::vector<std::shared_ptr<TemplateAsset>> AssetsHandler::LoadedUiAssets() { return S().ui; }
std::vector<std::shared_ptr<TemplateAsset>> AssetsHandler::LoadedGameAssets() { return S().game; }
bool AssetsHandler::Loading() { return S().running; }

float AssetsHandler::LoadingProgress() {
    State& s = S();
    if (s.total <= 0) return 1;
    // With 4 templates, 1 loaded and the next half done, this gives (0.5 + 1) / 4 = 0.375. The cap
    // matters if a list grows after Switch fixed total.
    return std::min(1.0f, (s.current + static_cast<float>(s.loaded)) / static_cast<float>(s.total));
}

void AssetsHandler::Switch() {
    State& s = S();
    // A newer change wins: the older chain stops and gives back what it was loading.
    CancelChain(s);
    s.total = static_cast<int>(s.preUi.size() + s.preGame.size());
    s.loaded = 0;
    s.current = 0;
    // Harvest the background loads of the screen being left: finished, successful ones
    // join the cache; failed or unfinished ones are given back.
    for (auto& [key, handle] : s.background) {
        // An unfinished load gets a failure in place of a result, so it is given back below
        // without a warning.
        auto r = handle.IsDone() ? handle.Get() : Result<std::shared_ptr<TemplateAsset>>(Fail(""));
        if (r && !FindCached(s, key)) {
            s.cache.push_back({key, handle, *r});
        } else {
            if (handle.IsDone() && !r) LogWarn("assets", "background load of '{}' failed: {}", key, r.error());
            handle.Release();
        }
    }
    s.background.clear();
    // Must follow the harvest, so that the templates just added are also judged against the new
    // lists; done earlier, unneeded ones would stay until the next release.
    ReleaseAssets();
    // No load starts here; the chain takes its first step when the frame loop next runs Advance.
    s.running = true;
    s.inGame = false;
    s.index = 0;
}

void AssetsHandler::ReleaseAssets() {
    State& s = S();
    std::erase_if(s.cache, [&s](Cached& c) {
        if (Named(s.preGame, c.key) || Named(s.preUi, c.key) || Named(s.pending, c.key)) return false;
        c.handle.Release();
        return true;
    });
    // The loaded lists are emptied even when this is called on its own, while templates that a
    // list names stay cached.
    s.ui.clear();
    s.game.clear();
}

std::vector<std::string> AssetsHandler::CachedKeys() {
    std::vector<std::string> keys;
    for (auto& c : S().cache) keys.push_back(c.key);
    return keys;
}

std::vector<std::string> AssetsHandler::BackgroundKeys() {
    std::vector<std::string> keys;
    for (auto& b : S().background) keys.push_back(b.first);
    return keys;
}

}  // namespace pelomir
