/*
 * Simulates the phone's advert, analytics and settings SDK by registering Java-like classes on the
 * bridge, backed by one DesktopSdk object. A call from the game enters a registered lambda on the
 * caller's thread. Work on the overlay, banner or native panel is posted from there to the main
 * queue, while answers to the game's listeners are posted to the SDK thread. Settings, the
 * listener and the recorded calls are shared between these threads under mutex_. Install comes
 * first: it builds the object, which loads its settings before it registers the classes that read
 * them.
 */
#include "platform/bridge/DesktopSdk.h"

#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/FrameLoop.h"
#include "platform/bridge/JavaClasses.h"

namespace pelomir::platform {

using json = nlohmann::json;
using K = JValue::Kind;
using namespace jargs;

namespace {
using namespace java;

// Reads a JSON object file; nullopt when absent or damaged (logged).
std::optional<json> ReadJson(const std::filesystem::path& path) {
    // An empty path means the option was not set, so it is skipped without a log line, as is a
    // file that does not exist. Only a file that is present but unusable gives a warning.
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto text = ReadFile(path);
    if (!text.ok()) {
        LogWarn("bridge", "{}: {}", path.string(), text.error());
        return std::nullopt;
    }
    // Parsing reports damage through a discarded value instead of an exception. Valid JSON that is
    // not an object, such as a top-level array, is turned away as well, because the callers look
    // up keys by name.
    json j = ParseJsonOrDiscarded(*text);
    if (j.is_discarded() || !j.is_object()) {
        LogWarn("bridge", "{}: not a JSON object, ignored", path.string());
        return std::nullopt;
    }
    return j;
}

// Merges entry by entry instead of replacing the whole map, so a later file changes just the names
// it mentions. With {"a": true, "b": true} in the base and {"b": false} in the override, the
// result is a = true, b = false. An override can turn an entry off but cannot remove it.
void MergeBools(const json& j, const char* key, std::map<std::string, bool>& out, const std::filesystem::path& file) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_object()) {
        LogWarn("bridge", "{}: \"{}\" must be an object of booleans", file.string(), key);
        return;
    }
    for (auto& [k, v] : it->items()) {
        if (v.is_boolean())
            out[k] = v.get<bool>();
        else
            LogWarn("bridge", "{}: {}.{} is not a boolean, ignored", file.string(), key, k);
    }
}

// Copies one value if the key is present and convertible. get<T>() throws before the assignment
// happens, so on a wrong kind `out` keeps what it had: the struct's default or the value from the
// base file.
template <class T>
void Take(const json& j, const char* key, T& out, const std::filesystem::path& file) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        out = it->get<T>();
    } catch (const json::exception&) {
        LogWarn("bridge", "{}: \"{}\" has the wrong kind, ignored", file.string(), key);
    }
}
}  // namespace

RemoteSettings LoadRemoteSettings(const std::filesystem::path& base, const std::filesystem::path& override) {
    RemoteSettings r;
    // The order matters: the override is read second, so its values win. A file that cannot be
    // used is skipped by itself and does not stop the other one from being applied.
    for (const auto& path : {base, override}) {
        auto j = ReadJson(path);
        if (!j) continue;
        MergeBools(*j, "switches", r.switches, path);
        MergeBools(*j, "config", r.config, path);
        Take(*j, "channel", r.channel, path);
        Take(*j, "privacyPolicyUrl", r.privacyPolicyUrl, path);
    }
    return r;
}

DesktopSdkConfig LoadDesktopSdkConfig(const std::filesystem::path& base, const std::filesystem::path& override) {
    DesktopSdkConfig c;
    for (const auto& path : {base, override}) {
        auto j = ReadJson(path);
        if (!j) continue;
        Take(*j, "includeAd", c.includeAd, path);
        Take(*j, "rewardReady", c.rewardReady, path);
        Take(*j, "nativeReady", c.nativeReady, path);
        Take(*j, "failAdverts", c.failAdverts, path);
        Take(*j, "countdownSeconds", c.countdownSeconds, path);
    }
    return c;
}

void RegisterBridgeTypes(TypeRegistry& registry) {
    // Content checks add up: register them once.
    static std::set<const TypeRegistry*> checked;
    // insert() reports false in `second` when this registry is already in the set, which makes a
    // repeated call do nothing.
    if (!checked.insert(&registry).second) return;
    // Collects every problem in the document instead of stopping at the first, so one run lists
    // them all. For key "remote" and a switch x set to 1 the text is "remote.json: switches/x:
    // must be a boolean". Loading is more lenient: MergeBools and Take log such values and skip
    // them.
    registry.AddContentCheck("pelomir-remote/1", [](const std::string& key, const Json& doc) {
        std::vector<std::string> problems;
        for (const char* group : {"switches", "config"}) {
            auto it = doc.find(group);
            if (it == doc.end()) continue;
            if (!it->is_object()) {
                problems.push_back(key + ".json: " + group + ": must be an object of booleans");
                continue;
            }
            for (auto& [name, v] : it->items())
                if (!v.is_boolean()) problems.push_back(key + ".json: " + group + "/" + name + ": must be a boolean");
        }
        // contains() has to come before the const operator[], which must not be used with a key
        // that is absent. Both texts are optional, so a missing one is no problem.
        for (const char* text : {"channel", "privacyPolicyUrl"})
            if (doc.contains(text) && !doc[text].is_string())
                problems.push_back(key + ".json: " + text + ": must be a string");
        return problems;
    });
    registry.AddContentCheck("pelomir-desktop-sdk/1", [](const std::string& key, const Json& doc) {
        std::vector<std::string> problems;
        for (const char* flag : {"includeAd", "rewardReady", "nativeReady", "failAdverts"})
            if (doc.contains(flag) && !doc[flag].is_boolean())
                problems.push_back(key + ".json: " + flag + ": must be a boolean");
        // Whole numbers pass too: a countdown written as 3 is read by Take as 3.0.
        if (doc.contains("countdownSeconds") && !doc["countdownSeconds"].is_number())
            problems.push_back(key + ".json: countdownSeconds: must be a number");
        return problems;
    });
}

namespace {
// Holder that the context owns. It is created empty and filled afterwards, so Find() returns null
// while the DesktopSdk constructor is still running.
struct DesktopSdkService {
    std::unique_ptr<DesktopSdk> sdk;
};
}  // namespace

// Creates the instance inside the context's service, so the context decides how long it lives. The
// returned reference and the pointer in the shutdown hook both refer to that object and do not own
// it.
DesktopSdk& DesktopSdk::Install(DesktopSdkOptions options) {
    Context& ctx = Context::Current();
    PELOMIR_ASSERT(ctx.Find<DesktopSdkService>() == nullptr, "DesktopSdk installed twice");
    auto& service = ctx.Emplace<DesktopSdkService>();
    service.sdk = std::make_unique<DesktopSdk>(std::move(options));
    DesktopSdk* sdk = service.sdk.get();
    // Java threads stop before anything they call back into goes away.
    ctx.AddShutdownHook([sdk] {
        sdk->ui_.Close();
        sdk->sdk_.Close();
    });
    return *sdk;
}

// Returns null both when there is no current context and when Install has not run in it, so
// callers can use it to ask whether the simulation is present.
DesktopSdk* DesktopSdk::Find() {
    Context* ctx = Context::CurrentOrNull();
    if (!ctx) return nullptr;
    auto* s = ctx->Find<DesktopSdkService>();
    return s ? s->sdk.get() : nullptr;
}

// The order of the steps counts: settings, bridge_ and main_ must be set before Register, which
// copies main_ into its lambdas and publishes methods that read the rest. Those lambdas and the
// frame handler capture `this`, so the object must stay at one address.
DesktopSdk::DesktopSdk(DesktopSdkOptions options) : options_(std::move(options)) {
    config_ = LoadDesktopSdkConfig(options_.configFile, options_.configOverride);
    remote_ = LoadRemoteSettings(options_.remoteFile, options_.remoteOverride);
    bridge_ = &JavaBridge::Current();
    main_ = &MainThread::Queue();
    // The overlay's countdown is fed with the unscaled time step, so it does not follow the scaled
    // game time.
    frameHandler_ = FrameLoop::Current().Add(Phase::Update, [this](const Tick& t) { Advance(t.unscaledDt); }, -100);
    Register(*bridge_);
    LogInfo("bridge", "desktop SDK simulation: adverts {}, {} remote switches", config_.failAdverts ? "failing" : "on",
            remote_.switches.size());
}

DesktopSdk::~DesktopSdk() {
    // The threads are closed by hand before the members go. mutex_, the settings and the listener
    // are declared after ui_ and sdk_ and are therefore destroyed before them, while posted work
    // still uses them.
    ui_.Close();
    sdk_.Close();
    frameHandler_.Disconnect();
}

// Returns a copy taken under the lock, so a caller can test several flags that belong together
// without holding mutex_. Code that already holds mutex_ must not call this, since std::mutex
// cannot be locked twice by one thread.
DesktopSdkConfig DesktopSdk::Config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void DesktopSdk::SetConfig(const DesktopSdkConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

void DesktopSdk::SetRemoteSwitch(const std::string& name, bool on) {
    std::lock_guard lock(mutex_);
    remote_.switches[name] = on;
}

void DesktopSdk::SetRemoteConfig(const std::string& key, bool on) {
    std::lock_guard lock(mutex_);
    remote_.config[key] = on;
}

void DesktopSdk::Flush() {
    // Two rounds: an SDK-thread action may post to the UI thread and back.
    for (int i = 0; i < 2; ++i) {
        // Only the two Java threads are drained. Work that a bridge call posted to the main queue,
        // such as opening an overlay, is not waited for here.
        ui_.Flush();
        sdk_.Flush();
    }
}

std::vector<std::string> DesktopSdk::AnalyticsLines() const {
    std::lock_guard lock(mutex_);
    return analytics_;
}

std::vector<std::string> DesktopSdk::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> DesktopSdk::Fragments() const {
    std::lock_guard lock(mutex_);
    return fragments_;
}

// The text is logged before it is moved into the list, and the lock is taken only for the list.
void DesktopSdk::Record(std::string call) {
    LogInfo("bridge", "desktop SDK: {}", call);
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// Makes one object per class and ordinal and hands out the same one afterwards, so the game can
// compare enum values by identity as well as by ordinal(). Takes mutex_, so it must not be called
// with the lock held.
JObject DesktopSdk::EnumObject(const char* cls, int32_t ordinal) {
    std::lock_guard lock(mutex_);
    auto& slot = enums_[{cls, ordinal}];
    if (!slot) {
        slot = std::make_shared<JavaObject>(cls);
        slot->AddMethod("ordinal", {}, [ordinal](const JArgs&) { return I(ordinal); });
    }
    return slot;
}

// Hands out a shared copy, so the listener stays alive during a callback even if the game replaces
// it meanwhile.
JObject DesktopSdk::AdListener() const {
    std::lock_guard lock(mutex_);
    return adCallbackListener_;
}

// Builds the two enum arguments at once but looks up the listener when the task runs on the SDK
// thread. A listener set in between therefore gets the callback, and without one the event is
// dropped. A reward video being shown arrives as ordinals 3 and 2.
void DesktopSdk::SendAdCallback(SimAdType type, SimAdCallback cb, std::string placement) {
    JObject t = EnumObject(kAdType, static_cast<int32_t>(type));
    JObject c = EnumObject(kAdCallbackType, static_cast<int32_t>(cb));
    sdk_.Post([this, t, c, placement = std::move(placement)] {
        // AdListener() releases mutex_ before the call below. The listener may call straight back
        // into methods that lock it, which would deadlock if it were still held.
        JObject listener = AdListener();
        if (!listener) return;
        bridge_->Call(listener, "onAdCallback", {O(t), O(c), S(placement)});
    });
}

// The lock spans the file write and the list, so lines from different threads do not mix and both
// keep the same order. The file is opened for each line in append mode, which keeps earlier
// content. If that fails, a warning is logged and the line still reaches memory.
void DesktopSdk::AnalyticsLine(std::string line) {
    std::lock_guard lock(mutex_);
    if (!options_.analyticsFile.empty()) {
        std::ofstream out(options_.analyticsFile, std::ios::app | std::ios::binary);
        if (out) out << line << '\n';
        else LogWarn("bridge", "{}: cannot append analytics line", options_.analyticsFile.string());
    }
    analytics_.push_back(std::move(line));
}

// Turns a bridge call into one JSON line, keeping the argument order. bonus(2.5, 3) gives agent
// "bonus" and args [2.5, 3]. Null and object arguments are written as null so that the later
// positions do not shift.
void DesktopSdk::AnalyticsCall(const std::string& method, const JArgs& args) {
    json a = json::array();
    for (const auto& v : args) {
        switch (v.GetKind()) {
            case K::String: a.push_back(v.AsString()); break;
            case K::Int: a.push_back(v.AsInt()); break;
            case K::Long: a.push_back(v.AsLong()); break;
            case K::Double: a.push_back(v.AsDouble()); break;
            case K::Bool: a.push_back(v.AsBool()); break;
            default: a.push_back(nullptr); break;
        }
    }
    // The nested braces become a JSON object because each inner list is a pair that starts with a
    // string.
    json line = {{"agent", method}, {"args", a}, {"utcMs", DeviceInfo::Current().UtcNowMs()}};
    AnalyticsLine(DumpJson(line));
}

// --- full-screen adverts: main thread ---

void DesktopSdk::OpenOverlay(AdOverlayKind kind, std::string placement) {
    // A refused reward video is answered with ShowFailed; a refused interstitial of either sort is
    // dropped without a callback.
    if (overlay_) {
        // One advert at a time, as a phone SDK refuses a second show.
        if (kind == AdOverlayKind::RewardVideo) SendAdCallback(SimAdType::RewardVideo, SimAdCallback::ShowFailed, placement);
        return;
    }
    // The countdown is taken from the settings at this moment, so a later SetConfig affects the
    // next advert and not this one. `placement` is moved away here, which is why the callback
    // below asks the overlay for it.
    overlay_ = std::make_unique<AdOverlay>(kind, std::move(placement), Config().countdownSeconds);
    // Mirrors overlay_ in an atomic, because onBackPressed needs the answer on its caller's thread
    // and overlay_ belongs to the main thread.
    overlayShowing_ = true;
    SimAdType type = kind == AdOverlayKind::RewardVideo    ? SimAdType::RewardVideo
                     : kind == AdOverlayKind::Interstitial ? SimAdType::Interstitial
                                                           : SimAdType::InterstitialVideo;
    SendAdCallback(type, SimAdCallback::Shown, overlay_->Placement());
}

void DesktopSdk::Advance(double unscaledDt) {
    if (overlay_) overlay_->Tick(unscaledDt);
}

// The overlay itself decides whether it may close. If it refuses, nothing is sent and it stays
// open.
bool DesktopSdk::CloseOverlay() {
    if (!overlay_ || !overlay_->Close()) return false;
    FinishOverlay();
    return true;
}

// Two back presses in quick succession can both post this call. The second finds no overlay and
// returns false, so the closing callbacks are sent once.
bool DesktopSdk::CancelOverlay() {
    if (!overlay_ || !overlay_->Cancel()) return false;
    FinishOverlay();
    return true;
}

// Sends the closing callbacks for an overlay that has ended; both callers have checked that one
// exists. A watched reward video gives Completed, Reward, Closed (7, 8, 4), a watched interstitial
// Completed, Closed (7, 4), and any other outcome Skipped, Closed (5, 4). Closed comes last in
// each case, so the reward is posted before it.
void DesktopSdk::FinishOverlay() {
    // Taking the overlay out first frees the slot, so the next show is not refused.
    std::unique_ptr<AdOverlay> o = std::move(overlay_);
    overlayShowing_ = false;
    SimAdType type = o->Kind() == AdOverlayKind::RewardVideo    ? SimAdType::RewardVideo
                     : o->Kind() == AdOverlayKind::Interstitial ? SimAdType::Interstitial
                                                                : SimAdType::InterstitialVideo;
    if (o->GetOutcome() == AdOverlay::Outcome::Watched) {
        SendAdCallback(type, SimAdCallback::Completed, o->Placement());
        if (type == SimAdType::RewardVideo) SendAdCallback(type, SimAdCallback::Reward, o->Placement());
    } else {
        SendAdCallback(type, SimAdCallback::Skipped, o->Placement());
    }
    SendAdCallback(type, SimAdCallback::Closed, o->Placement());
}

void DesktopSdk::ClickNative() {
    // A click without a panel is ignored. The panel stays up after a click until the game hides
    // it.
    if (!native_) return;
    SendAdCallback(SimAdType::Native, SimAdCallback::Clicked, native_->placement);
}

// --- the simulated classes ---

void DesktopSdk::Register(JavaBridge& bridge) {
    // The bridge methods below may run on any thread, but overlay_, banner_ and native_ belong to
    // the main thread. Lambdas that change them go through this queue.
    DispatchQueue* mainQ = main_;

    // The game's activity: the UI thread and the fragment manager.
    activity_ = std::make_shared<JavaObject>(kGameActivityClass);
    activity_->AddMethod("runOnUiThread", {K::Object}, [this](const JArgs& a) {
        JObject runnable = a[0].AsObject();
        // The null check is made before posting, so the exception reaches the caller and not the
        // UI thread. Null gets this far because the bridge accepts it for an object parameter.
        if (!runnable) throw JavaException("java.lang.NullPointerException: runOnUiThread(null)");
        ui_.Post([this, runnable] { bridge_->Call(runnable, "run"); });
        return JValue();
    });
    activity_->AddMethod("getFragmentManager", {}, [this](const JArgs&) {
        auto fm = std::make_shared<JavaObject>("android.app.FragmentManager");
        fm->AddMethod("beginTransaction", {}, [this](const JArgs&) {
            auto tx = std::make_shared<JavaObject>("android.app.FragmentTransaction");
            // Each transaction collects its names in a list of its own, shared by its add and
            // commit lambdas. Nothing shows up in fragments_ until commit.
            auto added = std::make_shared<std::vector<std::string>>();
            // The transaction owns the lambda, so capturing a shared pointer to itself would form
            // a cycle that is never freed. add() needs the pointer to return the transaction for
            // chained calls.
            std::weak_ptr<JavaObject> self = tx;
            tx->AddMethod("add", {K::Object, K::String}, [added, self](const JArgs& a) {
                if (!a[0].AsObject()) throw JavaException("java.lang.NullPointerException: add(null fragment)");
                added->push_back(a[1].AsString());
                return O(self.lock());
            });
            tx->AddMethod("commit", {}, [this, added](const JArgs&) {
                std::lock_guard lock(mutex_);
                fragments_.insert(fragments_.end(), added->begin(), added->end());
                return I(0);
            });
            return O(tx);
        });
        return O(fm);
    });
    bridge.RegisterClass(JavaClass(kGameActivityClass).Field(kGameActivityField, O(activity_)));

    // Platform object.
    auto platform = std::make_shared<JavaObject>(kPlatform);
    platform->AddMethod("init", {K::Object, K::Object}, [this](const JArgs& a) {
        JObject listener = a[1].AsObject();
        // The listener is called from the SDK thread and not from inside init, so the game must
        // not expect the result when init returns. This init reports code 1, the advert object's
        // init code 0.
        sdk_.Post([this, listener] {
            if (listener) bridge_->Call(listener, "onInitResult", {I(1), S("desktop platform ready")});
        });
        return JValue();
    });
    platform->AddMethod("login", {K::Object}, [this](const JArgs&) {
        Record("login");
        return JValue();
    });
    platform->AddMethod("exitSDK", {}, [this](const JArgs&) {
        Record("exitSDK");
        // Only raises a flag that ExitRequested() returns; nothing is shut down here.
        exitRequested_ = true;
        return JValue();
    });
    // Capturing the bare pointer is enough, since string literals live as long as the program. The
    // loops for the analytics methods rely on this too.
    for (const char* page : {"showPrivacyPolicy", "showPrivacyPolicyDetail", "showUserProtocolDetail"})
        platform->AddMethod(page, {K::Object}, [this, page](const JArgs&) {
            Record(page);
            return JValue();
        });
    platform->AddMethod("setAgreePrivacyPolicy", {K::Bool}, [this](const JArgs& a) {
        Record(a[0].AsBool() ? "setAgreePrivacyPolicy true" : "setAgreePrivacyPolicy false");
        return JValue();
    });
    platform->AddMethod("leisureGameSubject", {}, [this](const JArgs&) {
        Record("leisureGameSubject");
        return JValue();
    });
    // The lambda shares ownership of the object, which keeps it alive as long as the class is
    // registered and makes each getInstance call return the same one.
    bridge.RegisterClass(JavaClass(kPlatform).Static("getInstance", {}, [platform](const JArgs&) {
        return O(platform);
    }));

    // Advert object.
    auto ad = std::make_shared<JavaObject>(kAdSdk);
    ad->AddMethod("init", {K::Object, K::Object}, [this](const JArgs& a) {
        JObject listener = a[1].AsObject();
        sdk_.Post([this, listener] {
            if (listener) bridge_->Call(listener, "onInitResult", {I(0), S("desktop adverts ready")});
        });
        return JValue();
    });
    // Passing null removes the listener; callbacks are then dropped in SendAdCallback.
    ad->AddMethod("setAdCallbackListener", {K::Object}, [this](const JArgs& a) {
        std::lock_guard lock(mutex_);
        adCallbackListener_ = a[0].AsObject();
        return JValue();
    });
    ad->AddMethod("isIncludeAd", {}, [this](const JArgs&) { return B(Config().includeAd); });
    ad->AddMethod("onBackPressed", {}, [this, mainQ](const JArgs&) {
        // The back key closes a showing advert (without reward), as on a phone.
        bool showing = overlayShowing_.load();
        if (showing) mainQ->Post([this] { CancelOverlay(); });
        return B(showing);
    });
    // Builds the handler for one kind of full-screen advert, so the three show methods differ only
    // in `kind`. The placement is read on the caller's thread and the overlay opened later on the
    // main thread.
    auto show = [this, mainQ](AdOverlayKind kind) {
        return [this, mainQ, kind](const JArgs& a) {
            std::string placement = a[1].AsString();
            // Simulated failure takes two forms: a reward video returns normally and reports
            // ShowFailed to the listener, while the others throw to the caller. The game has to
            // cope with both.
            if (Config().failAdverts) {
                if (kind == AdOverlayKind::RewardVideo) {
                    SendAdCallback(SimAdType::RewardVideo, SimAdCallback::ShowFailed, placement);
                    return JValue();
                }
                throw JavaException("com.vorkan.sdk.ad.AdShowException: no fill (desktop failAdverts)");
            }
            mainQ->Post([this, kind, placement] { OpenOverlay(kind, placement); });
            return JValue();
        };
    };
    ad->AddMethod("showRewardAd", {K::Object, K::String}, show(AdOverlayKind::RewardVideo));
    ad->AddMethod("showInterstitialAd", {K::Object, K::String}, show(AdOverlayKind::Interstitial));
    ad->AddMethod("showInterstitialVideoAd", {K::Object, K::String}, show(AdOverlayKind::InterstitialVideo));
    ad->AddMethod("hasNativeAd", {K::Object, K::String}, [this](const JArgs&) {
        auto c = Config();
        return B(c.includeAd && c.nativeReady);
    });
    ad->AddMethod("showNativeAd", {K::Object, K::String, K::Int, K::Int, K::Int, K::Int},
                  [this, mainQ](const JArgs& a) {
                      if (Config().failAdverts)
                          throw JavaException("com.vorkan.sdk.ad.AdShowException: no native advert (desktop failAdverts)");
                      // Arguments 2 to 5 fill x, y, width and height in the struct's order: 10,
                      // 20, 300, 200 is a panel of 300 by 200 at (10, 20). A second show replaces
                      // the first panel.
                      NativePanel p{a[1].AsString(), a[2].AsInt(), a[3].AsInt(), a[4].AsInt(), a[5].AsInt()};
                      mainQ->Post([this, p] { native_ = p; });
                      return JValue();
                  });
    ad->AddMethod("hideNativeAd", {}, [this, mainQ](const JArgs&) {
        mainQ->Post([this] { native_.reset(); });
        return JValue();
    });
    ad->AddMethod("showBannerAd", {K::Object, K::Int, K::String}, [this, mainQ](const JArgs& a) {
        if (Config().failAdverts) throw JavaException("com.vorkan.sdk.ad.AdShowException: no banner (desktop failAdverts)");
        std::string placement = a[2].AsString();
        mainQ->Post([this, placement] { banner_ = placement; });
        return JValue();
    });
    ad->AddMethod("closeAd", {K::Object}, [this, mainQ](const JArgs& a) {
        JObject type = a[0].AsObject();
        // The class name is checked because callback-type objects have an ordinal() too and could
        // otherwise pass for an advert type.
        if (!type || type->ClassName() != kAdType) throw JavaException("java.lang.IllegalArgumentException: closeAd");
        // Only the banner is closed here; other advert types are accepted without effect.
        if (type->Invoke("ordinal", {}).AsInt() == static_cast<int32_t>(SimAdType::Banner))
            mainQ->Post([this] { banner_.reset(); });
        return JValue();
    });
    bridge.RegisterClass(JavaClass(kAdSdk).Static("getInstance", {}, [ad](const JArgs&) { return O(ad); }));
    // Uses the cached enum object with ordinal 0, the value that closeAd compares with.
    bridge.RegisterClass(JavaClass(kAdType).Field("BANNER", O(EnumObject(kAdType, 0))));

    bridge.RegisterClass(JavaClass(kHelper).Static("hasRewardAd", {K::String}, [this](const JArgs&) {
        auto c = Config();
        return B(c.includeAd && c.rewardReady);
    }));

    JavaClass tools(kTools);
    // Reads the map on each call, so SetRemoteSwitch takes effect at once. An unknown name counts
    // as off.
    tools.Static("swichState", {K::String}, [this](const JArgs& a) {
        std::lock_guard lock(mutex_);
        auto it = remote_.switches.find(a[0].AsString());
        return B(it != remote_.switches.end() && it->second);
    });
    tools.Static("getChannelName", {}, [this](const JArgs&) {
        std::lock_guard lock(mutex_);
        return S(remote_.channel);
    });
    tools.Static("getPrivacyPolicyUrl", {}, [this](const JArgs&) {
        std::lock_guard lock(mutex_);
        return S(remote_.privacyPolicyUrl);
    });
    tools.Static("gotoMarket", {K::Object}, [this](const JArgs& a) {
        Record("gotoMarket");
        JObject callback = a[0].AsObject();
        // The player "comes back" from the store page at once on the desktop.
        sdk_.Post([this, callback] {
            // onAward gets one null argument, not an empty list, so a listener with a method table
            // needs a version with one reference parameter.
            if (callback) bridge_->Call(callback, "onAward", {JValue()});
        });
        return JValue();
    });
    bridge.RegisterClass(std::move(tools));

    JavaClass agent(kAgent);
    for (const char* m : {"startLevel", "finishLevel", "failLevel", "onEvent"})
        agent.Static(m, {K::String}, [this, m](const JArgs& a) {
            AnalyticsCall(m, a);
            return JValue();
        });
    agent.Static("onPlayerLevel", {K::Int}, [this](const JArgs& a) {
        AnalyticsCall("onPlayerLevel", a);
        return JValue();
    });
    // Parameter kinds must match exactly: bonus with an int as first argument is not found and
    // throws NoSuchMethodError.
    agent.Static("bonus", {K::Double, K::Int}, [this](const JArgs& a) {
        AnalyticsCall("bonus", a);
        return JValue();
    });
    for (const char* m : {"buy", "use"})
        agent.Static(m, {K::String, K::Int, K::Double}, [this, m](const JArgs& a) {
            AnalyticsCall(m, a);
            return JValue();
        });
    bridge.RegisterClass(std::move(agent));

    auto remote = std::make_shared<JavaObject>(kRemote);
    // Looks in `config`, which is separate from the `switches` map behind swichState; the same
    // name may have different values in each. Unknown keys give false.
    remote->AddMethod("getBoolean", {K::String}, [this](const JArgs& a) {
        std::lock_guard lock(mutex_);
        auto it = remote_.config.find(a[0].AsString());
        return B(it != remote_.config.end() && it->second);
    });
    bridge.RegisterClass(JavaClass(kRemote).Static("getInstance", {}, [remote](const JArgs&) {
        return O(remote);
    }));

    // Each construction makes a new object without methods, so calling one on it throws
    // NoSuchMethodError.
    bridge.RegisterClass(JavaClass(kLifeCycle).Constructor({}, [](const JArgs&) {
        return O(std::make_shared<JavaObject>(kLifeCycle));
    }));

    auto vibrator = std::make_shared<JavaObject>(kVibrator);
    vibrator->AddMethod("DoVibrator", {K::Long, K::Int}, [this](const JArgs& a) {
        // Atomic because the count is read through VibrationCount() while another thread may be
        // calling.
        ++vibrations_;
        LogInfo("bridge", "vibrate {} ms, amplitude {}", a[0].AsLong(), a[1].AsInt());
        return JValue();
    });
    bridge.RegisterClass(JavaClass(kVibrator).Static("GetInstance", {}, [vibrator](const JArgs&) {
        return O(vibrator);
    }));
}

}  // namespace pelomir::platform
