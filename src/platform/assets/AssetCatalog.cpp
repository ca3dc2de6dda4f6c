/*
 * Turns requests into shared entries, one per pair of type and key, and completes them from the
 * frame loop. A request adds a reference and a waiter, and for a template also starts a read on
 * the worker. Process loads an entry when its first waiter from an earlier frame comes due, copies
 * the value or error into that waiter's state, and runs callbacks once the walk over the entries
 * is over. The entry map has no lock and belongs to the main thread; a PendingRead is what crosses
 * between threads.
 */
#include "platform/assets/AssetCatalog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/threading/Worker.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

// Hand-over from the worker to the main thread. The mutex guards done and doc, and the shared
// pointer held by the task keeps this alive even if the entry is dropped in the meantime.
struct AssetCatalog::PendingRead {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Result<std::shared_ptr<const Json>> doc = Fail("");
};

namespace {
// How long one frame may wait for template reads still running on the worker.
constexpr auto READ_WAIT_PER_FRAME = std::chrono::milliseconds(200);

Result<std::shared_ptr<TemplateAsset>> MakeTemplate(const std::string& key, Result<std::shared_ptr<const Json>> doc) {
    if (!doc) return doc.failure();
    const Json& j = **doc;
    // The object test must come first, because value() throws on JSON that is not an object.
    if (!j.is_object() || j.value("format", std::string()) != "pelomir-template/1" || !j.contains("root"))
        return Fail(key + ".json: not an object template (format pelomir-template/1 with a root)");
    return std::make_shared<TemplateAsset>(TemplateAsset{key, *doc});
}
}  // namespace

Result<SceneObject*> TemplateAsset::Instantiate(SceneObject* parent) const {
    return InstantiateJson(*document, key + ".json", parent);
}

AssetCatalog::AssetCatalog(Context& context) : context_(context) {
    phaseHandler_ = FrameLoop::Current().Add(Phase::Input, [this](const Tick&) { Process(); }, 100);
    RegisterLoader<TemplateAsset>([](const std::string& key) -> Result<std::shared_ptr<TemplateAsset>> {
        if (!Content::Current().Exists(key)) return Fail("template '" + key + "' not found under content/");
        return MakeTemplate(key, Content::Current().LoadJson(key));
    });
    RegisterLoader<SettingsAsset>([](const std::string& key) -> Result<std::shared_ptr<SettingsAsset>> {
        if (!Content::Current().Exists(key)) return Fail("settings asset '" + key + "' not found under content/");
        return Content::Current().LoadAsset(key);
    });
}

AssetCatalog::~AssetCatalog() = default;

AssetCatalog& AssetCatalog::Current() {
    Context& ctx = Context::Current();
    if (auto* c = ctx.Find<AssetCatalog>()) return *c;
    // Asked for before the catalogue is built, because its constructor subscribes to the frame
    // loop.
    FrameLoop::Current();
    Content::Current();
    return ctx.Emplace<AssetCatalog>(ctx);
}

bool AssetCatalog::HasLoader(std::type_index type) const { return loaders_.count(type) != 0; }

std::shared_ptr<detail::LoadState> AssetCatalog::Request(std::string_view key, std::type_index type, TypeCheck check) {
    auto state = std::make_shared<detail::LoadState>();
    state->key = std::string(key);
    state->type = type;
    Entry& e = entries_[{type, state->key}];
    ++e.refs;
    // A template with no file gets no read here; Load then goes through the registered loader,
    // whose error names the key. A second request while a read is running shares that read.
    if (type == typeid(TemplateAsset) && !e.loaded && !e.read && Content::Current().Exists(state->key))
        StartRead(state->key, e);
    // Queued even when the entry is already loaded. A request made in frame 10 is held back by
    // Process in frame 10 and can complete from frame 11 on.
    e.waiting.push_back({state, std::move(check), Time::Current().FrameCount()});
    return state;
}

void AssetCatalog::StartRead(const std::string& key, Entry& e) {
    auto read = std::make_shared<PendingRead>();
    e.read = read;
    std::filesystem::path root = Content::Current().Root();
    // Only files and text: nothing of the Context is touched off the main thread.
    Worker::Current().Post([read, root, key] {
        Result<std::shared_ptr<const Json>> doc = Fail("");
        auto path = ContentFile(root, key, ".json");
        if (!path) {
            doc = path.failure();
        } else if (std::ifstream in(*path, std::ios::binary); !in) {
            doc = Fail(key + ".json: not found under " + root.string());
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            auto parsed = ParseContentJson(ss.str(), key + ".json");
            if (parsed)
                doc = std::make_shared<const Json>(std::move(*parsed));
            else
                doc = parsed.failure();
        }
        {
            // Parsing is done before the lock is taken, so the main thread is held up just for the
            // move. Setting doc and done together means a waiter that sees done also sees the
            // whole result.
            std::lock_guard lock(read->mutex);
            read->doc = std::move(doc);
            read->done = true;
        }
        read->cv.notify_all();
    });
}

// Runs once per entry: loaded is set first and stays set on failure, so later requests get the
// same error until the entry is dropped.
void AssetCatalog::Load(const EntryKey& k, Entry& e) {
    e.loaded = true;
    // Process has already seen this read finish. Moving the pointer out clears e.read, and the
    // lock is released before the last reference to its mutex can go.
    if (auto read = std::move(e.read)) {
        std::lock_guard lock(read->mutex);
        auto r = MakeTemplate(k.second, std::move(read->doc));
        if (r)
            e.value = *r;
        else
            e.error = r.error();
        if (!e.error.empty()) LogError("assets", "{}", e.error);
        return;
    }
    auto it = loaders_.find(k.first);
    if (it == loaders_.end()) {
        e.error = "asset '" + k.second + "': nothing can load this kind of asset";
        return;
    }
    Result<std::shared_ptr<void>> r = Fail("");
    try {
        r = it->second(k.second);
    } catch (const std::exception& ex) {
        // A throwing loader becomes this entry's error, so the other entries still get processed
        // this frame.
        r = Fail(ex.what());
    }
    if (!r) {
        // The key is added just when the message lacks it: for key "ui/menu", "bad size" becomes
        // "asset 'ui/menu': bad size", while "ui/menu.png: bad size" stays as it is.
        e.error = r.error().find(k.second) == std::string::npos ? "asset '" + k.second + "': " + r.error() : r.error();
    } else if (!*r) {
        e.error = "asset '" + k.second + "': the loader gave nothing";
    } else {
        e.value = *r;
    }
    if (!e.error.empty()) LogError("assets", "{}", e.error);
}

void AssetCatalog::Process() {
    uint64_t frame = Time::Current().FrameCount();
    // One deadline for the whole call: three slow reads share the 200 ms. Once it has passed,
    // wait_until still tests the predicate, so reads that are already finished complete anyway.
    auto deadline = std::chrono::steady_clock::now() + READ_WAIT_PER_FRAME;
    // True when the entry's file read (if any) has finished, waiting up to the deadline.
    auto readDone = [&deadline](Entry& e) {
        if (e.loaded || !e.read) return true;
        std::unique_lock lock(e.read->mutex);
        return e.read->cv.wait_until(lock, deadline, [&e] { return e.read->done; });
    };
    std::vector<std::shared_ptr<detail::LoadState>> finished;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        Entry& e = it->second;
        if (e.waiting.empty()) continue;
        std::vector<Waiter> still;
        for (auto& w : e.waiting) {
            // The frame test comes first so that a request made this frame does not block on the
            // worker.
            if (w.frame >= frame || !readDone(e)) {  // asked this frame, or still reading: later
                still.push_back(std::move(w));
                continue;
            }
            if (!e.loaded) Load(it->first, e);
            auto& s = *w.state;
            s.done = true;
            if (!e.error.empty()) {
                s.error = e.error;
            } else if (w.check && !w.check(e.value)) {
                // Checks are passed just for requests filed under SettingsAsset, which makes this
                // cast valid. The mismatch fails this handle alone; the entry keeps its value for
                // others.
                auto* a = static_cast<SettingsAsset*>(e.value.get());
                s.error = "asset '" + s.key + "' is a " + a->TypeName() + ", not the type asked for";
            } else {
                s.value = e.value;
            }
            finished.push_back(w.state);
        }
        e.waiting = std::move(still);
    }
    // Callbacks last: they may load and release freely.
    for (auto& s : finished) {
        // Moved out so that a callback can change the state's own list without disturbing this
        // loop. One added from here on runs at once, as done is already set.
        auto callbacks = std::move(s->onDone);
        s->onDone.clear();
        for (auto& fn : callbacks) {
            try {
                fn();
            } catch (const std::exception& ex) {
                LogError("assets", "completion of '{}' threw: {}", s->key, ex.what());
            }
        }
    }
}

// Ends outstanding waits with an error and without running their callbacks. The iterator is
// invalid afterwards.
void AssetCatalog::Drop(std::map<EntryKey, Entry>::iterator it) {
    for (auto& w : it->second.waiting) {
        w.state->done = true;
        w.state->error = "asset '" + w.state->key + "' was released before it finished loading";
        w.state->onDone.clear();  // nobody is waiting any more
    }
    entries_.erase(it);
}

void AssetCatalog::ReleaseState(const std::shared_ptr<detail::LoadState>& s) {
    // Copies of a handle share this flag, so together they give back one reference.
    if (s->released) return;
    s->released = true;
    auto it = entries_.find({s->type, s->key});
    if (it == entries_.end()) return;
    // A handle whose load has not finished takes its wait out with it.
    auto& waiting = it->second.waiting;
    for (auto w = waiting.begin(); w != waiting.end(); ++w)
        if (w->state == s) {
            s->done = true;
            s->error = "asset '" + s->key + "' was released before it finished loading";
            s->onDone.clear();
            waiting.erase(w);
            break;
        }
    if (--it->second.refs <= 0) Drop(it);
}

void AssetCatalog::Release(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken before Drop, which erases the current element. With two template references and
        // one settings reference on the same key, one template reference remains and the settings
        // entry goes.
        auto next = std::next(it);
        if (it->first.second == key && --it->second.refs <= 0) Drop(it);
        it = next;
    }
}

int AssetCatalog::ReferenceCount(std::string_view key) const {
    int n = 0;
    for (auto& [k, e] : entries_)
        if (k.second == key) n += e.refs;
    return n;
}

bool AssetCatalog::IsLoaded(std::string_view key) const {
    for (auto& [k, e] : entries_)
        if (k.second == key && e.loaded && e.error.empty()) return true;
    return false;
}

}  // namespace pelomir::platform
