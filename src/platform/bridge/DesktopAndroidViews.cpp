/*
 * Simulates Android views and a permission checker by registering Java classes on the bridge whose
 * methods are C++ lambdas. Install creates the instance for the current Context and Register wires
 * it up. After that, addContentView on the activity turns a view's layout parameters into a
 * rectangle kept in views_, and setLayoutParams and setVisibility update the entry that belongs to
 * the same object. View changes must come on the UI thread, while permission answers are posted to
 * the SDK thread; mutex_ lets other threads read the results through Views and SettingPanelCalls.
 */
#include "platform/bridge/DesktopAndroidViews.h"

#include <algorithm>

#include "platform/bridge/DesktopSdk.h"
#include "platform/core/Context.h"
#include "platform/log/Log.h"

namespace pelomir::platform {

using K = JValue::Kind;
using namespace jargs;

namespace {
constexpr int kScreenWidth = 720, kScreenHeight = 1280;
// What a view without content measures when its size is WRAP_CONTENT.
constexpr int kWrapWidth = 240, kWrapHeight = 120;
const char* const kLayoutFields[] = {"width", "height", "gravity", "leftMargin", "topMargin", "rightMargin",
                                     "bottomMargin"};

// Holds a pointer because the views object needs an SDK reference to be built. It stays empty
// until Install fills it, and Find returns null until then.
struct AndroidViewsSlot {
    std::unique_ptr<DesktopAndroidViews> views;
};
}  // namespace

// Only the first call in a Context builds and registers; later calls return the same object and
// ignore `sdk`.
DesktopAndroidViews& DesktopAndroidViews::Install(DesktopSdk& sdk) {
    auto& slot = Context::Current().Service<AndroidViewsSlot>();
    if (!slot.views) {
        slot.views = std::make_unique<DesktopAndroidViews>(sdk);
        slot.views->Register(JavaBridge::Current());
    }
    return *slot.views;
}

DesktopAndroidViews* DesktopAndroidViews::Find() {
    Context* ctx = Context::CurrentOrNull();
    auto* slot = ctx ? ctx->Find<AndroidViewsSlot>() : nullptr;
    return slot ? slot->views.get() : nullptr;
}

DesktopAndroidViews::DesktopAndroidViews(DesktopSdk& sdk) : sdk_(sdk) {}

// Callers run this before anything else, so a call from the wrong thread throws without having
// changed any state.
void DesktopAndroidViews::RequireUiThread(const char* call) const {
    if (!sdk_.UiThread().OnThisThread())
        throw JavaException(std::string("android.view.ViewRootImpl$CalledFromWrongThreadException: ") + call +
                            ": only the UI thread may touch views");
}

DesktopAndroidViews::Layout DesktopAndroidViews::ReadLayout(const JObject& params) {
    Layout l;
    if (!params) return l;
    // Paired by index with kLayoutFields, so both lists must keep the same order. A null field
    // leaves the Layout default in place.
    int32_t* out[] = {&l.width, &l.height, &l.gravity, &l.left, &l.top, &l.right, &l.bottom};
    for (size_t i = 0; i < std::size(kLayoutFields); ++i) {
        JValue v = params->GetField(kLayoutFields[i]);
        if (!v.IsNull()) *out[i] = v.AsInt();
    }
    return l;
}

void DesktopAndroidViews::Place(View& v, const Layout& l) const {
    // Margins shrink only a MATCH_PARENT size: 720 wide with margins of 20 and 30 gives 670, and
    // never less than 0. An explicit size is kept even when it exceeds the screen.
    auto extent = [](int32_t size, int screen, int32_t before, int32_t after, int wrap) {
        if (size == android::MATCH_PARENT) return std::max(0, screen - before - after);
        if (size == android::WRAP_CONTENT || size < 0) return wrap;
        return static_cast<int>(size);
    };
    v.width = extent(l.width, kScreenWidth, l.left, l.right, kWrapWidth);
    v.height = extent(l.height, kScreenHeight, l.top, l.bottom, kWrapHeight);
    // A frame layout puts a child without gravity at the top left.
    int32_t g = l.gravity < 0 ? (android::LEFT | android::TOP) : l.gravity;
    // Horizontal gravity sits in the low three bits and vertical gravity in 0x70, so CENTER (0x11)
    // splits into 0x01 and 0x10 and centres both ways. A centred view 240 wide with a left margin
    // of 20 lands at (720 - 240) / 2 + 20 = 260.
    switch (g & 0x07) {
        case android::CENTER_HORIZONTAL: v.x = (kScreenWidth - v.width) / 2 + l.left - l.right; break;
        case android::RIGHT: v.x = kScreenWidth - v.width - l.right; break;
        default: v.x = l.left; break;
    }
    switch (g & 0x70) {
        case android::CENTER_VERTICAL: v.y = (kScreenHeight - v.height) / 2 + l.top - l.bottom; break;
        case android::BOTTOM: v.y = kScreenHeight - v.height - l.bottom; break;
        default: v.y = l.top; break;
    }
}

void DesktopAndroidViews::Answer(const JObject& callback) const {
    // Read when the answer is posted, so a later SetGrant does not change an answer already on its
    // way. The task captures copies and does not use `this`.
    bool grant = grant_.load();
    JavaBridge* bridge = bridge_;
    sdk_.SdkThread().Post([bridge, callback, grant] {
        bridge->Call(callback, grant ? "onPermissionReady" : "onPermissionDeny");
    });
}

void DesktopAndroidViews::Register(JavaBridge& bridge) {
    bridge_ = &bridge;
    // Layout parameters: plain fields plus setMargins, as on the phone.
    auto makeParams = [](int32_t w, int32_t h, int32_t gravity) {
        auto p = std::make_shared<JavaObject>(kLayoutParamsClass);
        p->SetField("width", I(w));
        p->SetField("height", I(h));
        p->SetField("gravity", I(gravity));
        for (const char* f : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"}) p->SetField(f, I(0));
        // The method is stored in the object itself, so a strong reference here would form a cycle
        // and the object would never be freed.
        std::weak_ptr<JavaObject> self = p;
        p->AddMethod("setMargins", {K::Int, K::Int, K::Int, K::Int}, [self](const JArgs& a) {
            if (auto o = self.lock()) {
                o->SetField("leftMargin", a[0]);
                o->SetField("topMargin", a[1]);
                o->SetField("rightMargin", a[2]);
                o->SetField("bottomMargin", a[3]);
            }
            return JValue();
        });
        return O(p);
    };
    bridge.RegisterClass(JavaClass(kLayoutParamsClass)
                             .Constructor({K::Int, K::Int}, [makeParams](const JArgs& a) {
                                 // -1 stands for no gravity given, which Place turns into top
                                 // left.
                                 return makeParams(a[0].AsInt(), a[1].AsInt(), -1);
                             })
                             .Constructor({K::Int, K::Int, K::Int}, [makeParams](const JArgs& a) {
                                 return makeParams(a[0].AsInt(), a[1].AsInt(), a[2].AsInt());
                             }));

    // A view: its layout and visibility change on the UI thread only.
    bridge.RegisterClass(JavaClass(kViewClass).Constructor({K::Object}, [this](const JArgs&) {
        auto v = std::make_shared<JavaObject>(kViewClass);
        v->SetField("visibility", I(android::VISIBLE));
        std::weak_ptr<JavaObject> self = v;
        v->AddMethod("setLayoutParams", {K::Object}, [this, self](const JArgs& a) {
            RequireUiThread("setLayoutParams");
            auto o = self.lock();
            if (!o) return JValue();
            o->SetField("layoutParams", a[0]);
            std::lock_guard lock(mutex_);
            // A view that has not been added matches no entry, so only its field changes.
            for (auto& [obj, view] : views_)
                if (obj.lock() == o) Place(view, ReadLayout(a[0].AsObject()));
            return JValue();
        });
        v->AddMethod("setVisibility", {K::Int}, [this, self](const JArgs& a) {
            RequireUiThread("setVisibility");
            auto o = self.lock();
            if (!o) return JValue();
            // The field also serves views not yet added: addContentView reads it when it creates
            // the entry.
            o->SetField("visibility", a[0]);
            std::lock_guard lock(mutex_);
            for (auto& [obj, view] : views_)
                if (obj.lock() == o) view.visibility = a[0].AsInt();
            return JValue();
        });
        return O(v);
    }));

    // The activity's content: views added over the game.
    sdk_.Activity()->AddMethod("addContentView", {K::Object, K::Object}, [this](const JArgs& a) {
        RequireUiThread("addContentView");
        JObject view = a[0].AsObject();
        if (!view) throw JavaException("java.lang.NullPointerException: addContentView(null view)");
        JObject params = a[1].AsObject();
        view->SetField("layoutParams", a[1]);
        View v;
        JValue vis = view->GetField("visibility");
        v.visibility = vis.IsNull() ? android::VISIBLE : vis.AsInt();
        Place(v, ReadLayout(params));
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the insertion. Entries whose object is gone lock to null
        // and cannot match, since `view` is not null here.
        for (auto& [obj, existing] : views_)
            if (obj.lock() == view) throw JavaException("java.lang.IllegalStateException: the view already has a parent");
        // The id is taken after the duplicate check, so a rejected view uses none up.
        v.id = nextId_++;
        views_.emplace_back(view, v);
        return JValue();
    });

    // The permission checker: asks once when created, answers through its callback proxy.
    bridge.RegisterClass(JavaClass(kPermissionCheckerClass).Static("GetInstance", {K::Object}, [this](const JArgs& a) {
        JObject callback = a[0].AsObject();
        if (!callback) throw JavaException("java.lang.NullPointerException: GetInstance(null callback)");
        // Each call that gets this far counts one request, makes a new checker and posts one
        // answer; no instance is shared between calls.
        ++requests_;
        auto checker = std::make_shared<JavaObject>(kPermissionCheckerClass);
        // Capturing `callback` keeps the proxy alive as long as the checker, so it can still be
        // answered from the settings panel.
        checker->AddMethod("ShowSettingPanel", {K::Bool, K::String}, [this, callback](const JArgs& args) {
            {
                // Held only for the append, so the lock is released before Answer posts.
                std::lock_guard lock(mutex_);
                calls_.push_back(args[1].AsString());
            }
            // The player comes back from the settings; the checker looks again if asked to.
            if (args[0].AsBool()) Answer(callback);
            return JValue();
        });
        Answer(callback);
        return O(checker);
    }));
}

// Returns copies, so callers can use them without the lock. Entries hold their objects weakly and
// stay in views_ after the object dies; they are filtered out here.
std::vector<DesktopAndroidViews::View> DesktopAndroidViews::Views() const {
    std::lock_guard lock(mutex_);
    std::vector<View> out;
    for (auto& [obj, v] : views_)
        if (!obj.expired()) out.push_back(v);
    return out;
}

std::vector<std::string> DesktopAndroidViews::SettingPanelCalls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace pelomir::platform
