/*
 * Keeps the game's saved values in memory as individually encrypted texts and writes them to one
 * save file in three steps. A typed set reaches SetSystemJson or SetTempJson, which encrypts the
 * JSON and marks its map as changed; StageSystem and StageSlot turn a changed map into an entry of
 * the file object; Commit writes the staged entries. Reads go the other way, from map lookup
 * through DecryptString. Initialize must run before system data is used, and a slot must be loaded
 * before temporary values are. At the end are the JSON rules for date-times.
 */
#include "save/SaveHandler.h"

#include <map>
#include <memory>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "messages/NodeMessages.h"
#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/crypto/Crypto.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Subjects.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SaveFile.h"
#include "save/SaveValue.h"

namespace pelomir {
namespace {

namespace crypto = platform::crypto;
using TextMap = std::map<std::string, std::string, std::less<>>;
using SlotMap = std::map<int32_t, TextMap>;

// The store's whole state. The maps hold Base64 text of encrypted JSON rather than plain values,
// so a lookup costs a decryption and a set an encryption.
struct SaveState {
    SaveSettings settings;
    // Set and cleared together with tempDataDic: both hold a value while a slot is loaded, neither
    // otherwise.
    std::optional<int32_t> CurrentTempSlotId;
    platform::rx::AsyncSubject<platform::rx::Unit> onSystemDataLoad;
    // Null until Initialize. The staging and commit helpers dereference it unchecked, so their
    // callers first make sure that system data or a slot is loaded.
    std::unique_ptr<platform::storage::SaveFile> file;
    // No value means Initialize has not loaded system data yet; an empty map is a loaded profile
    // with nothing in it.
    std::optional<TextMap> systemDataDic;
    std::optional<SlotMap> tempDataDic;
    // Slot numbers known to exist. The same set is stored in system data under
    // EXIST_TEMP_SLOT_TITLE, so a change here has to be followed by SetSystemData.
    std::set<int32_t> existTempDataSlotSet;
    std::string initVector;
    crypto::Bytes iv;
    // Per-value keys are a pure function of the key text; deriving one costs 100 SHA-1
    // rounds, so each is derived once per run.
    std::unordered_map<std::string, crypto::Bytes> keys;
    // Memory differs from what was last handed to the file.
    bool systemChanged = false;
    // Refers to the loaded slot alone, so it is reset whenever another slot is loaded or the
    // current one is unloaded.
    bool tempChanged = false;
    // The node engine's completed runs write the pending changes.
    platform::rx::Disposable runsCompleted;
};

// Save state is main-thread state, like the rest of the game's logic: workers hand their
// results over through the dispatchers. Debug builds catch a call from another thread.
SaveState& State() {
    auto& ctx = platform::Context::Current();
#ifndef NDEBUG
    PELOMIR_ASSERT(ctx.OnMainThread(), "SaveHandler used off the main thread");
#endif
    return ctx.Service<SaveState>();
}

// Entry check for the methods that need system data: before Initialize has filled the map they
// throw here instead of dereferencing an empty optional.
SaveState& Loaded() {
    auto& s = State();
    if (!s.systemDataDic) throw Error(SAVE_ERR_SYSTEM_NOT_LOADED);
    return s;
}

// Names a slot's entry in the save file, for example "data_3" for slot 3. Changing the format
// would leave existing slots unreachable.
std::string SlotKey(int32_t slot) { return std::string(SaveHandler::TEMP_DATA_FILE_NAME) + "_" + std::to_string(slot); }

// Returns the 32-byte key (256 / 8) for a passphrase, deriving it on first use. The reference
// stays valid when later keys are added, because an unordered_map does not move its elements on
// rehash.
const crypto::Bytes& KeyFor(SaveState& s, std::string_view passPhrase) {
    auto it = s.keys.find(std::string(passPhrase));
    if (it != s.keys.end()) return it->second;
    return s.keys.emplace(std::string(passPhrase), crypto::Pbkdf1Sha1(passPhrase, {}, 100, SaveHandler::KEY_SIZE / 8))
        .first->second;
}

// Flushes write these two shapes many times a session; a direct writer is several times
// faster than building a JSON tree first. Keys are checked to be UTF-8 when first set.
void AppendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0;  // start of the stretch that needs no escape
    for (size_t i = 0; i < text.size(); ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 is copied as it is; the
        // output is valid JSON text only if the input was valid UTF-8.
        if (u >= 0x20 && u != '"' && u != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (u >= 0x20) {
            out.push_back('\\');
            out.push_back(static_cast<char>(u));
        } else {
            out += "\\u00";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void AppendTextMap(std::string& out, const TextMap& m) {
    out.push_back('{');
    bool first = true;
    for (const auto& [k, v] : m) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, k);
        out.push_back(':');
        AppendJsonString(out, v);
    }
    out.push_back('}');
}

std::string SystemJson(const TextMap& m) {
    std::string out;
    size_t size = 2;
    // Six extra bytes per entry cover four quotes, a colon and a comma, and the initial 2 covers
    // the braces. One entry a/b reserves 2 + 1 + 1 + 6 = 10 for the 9 characters of {"a":"b"}.
    // Escaped keys need more, and the string then simply grows.
    for (const auto& [k, v] : m) size += k.size() + v.size() + 6;
    out.reserve(size);
    AppendTextMap(out, m);
    return out;
}

// Produces an object of objects, such as {"0":{...},"5":{...}}. JSON keys must be texts, so group
// numbers are written as decimal strings, which ParseSlot turns back into integers.
std::string SlotJson(const SlotMap& m) {
    std::string out = "{";
    bool first = true;
    for (const auto& [group, values] : m) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, std::to_string(group));
        out.push_back(':');
        AppendTextMap(out, values);
    }
    out.push_back('}');
    return out;
}

bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes follow
        // the pattern for "é" (C3 A9). A continuation byte such as 0xA9 in lead position matches
        // no case and yields 0, which is rejected below.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length check comes before the continuation bytes are read, so a sequence cut off at
        // the end of the text is refused without reading past it.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A key that is not UTF-8 would be written out byte for byte and make the whole map unparseable on
// the next load, so it is refused before it enters a map.
void CheckNewKey(std::string_view ID) {
    if (!IsUtf8(ID)) throw Error("save key is not UTF-8 text");
}

// All or nothing: one value that is not a text fails the whole map, so a caller never gets a
// partly filled result. The values stay encrypted here.
Result<TextMap> ParseTextMap(const nlohmann::json& j) {
    if (!j.is_object()) return Fail("not an object");
    TextMap out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) return Fail("value of \"" + it.key() + "\" is not a text");
        out.emplace(it.key(), it.value().get<std::string>());
    }
    return out;
}

Result<SlotMap> ParseSlot(const std::string& text) {
    auto j = platform::ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) return Fail("not a JSON object");
    SlotMap out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        int32_t group = 0;
        const std::string& k = it.key();
        auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), group);
        // Both tests are needed: ec catches text without a number and values beyond int32_t such
        // as "2147483648", while the end check catches trailing characters as in "12x".
        if (ec != std::errc() || end != k.data() + k.size()) return Fail("group \"" + k + "\" is not a number");
        auto values = ParseTextMap(it.value());
        if (!values) return Fail("group " + k + ": " + values.error());
        out.emplace(group, std::move(*values));
    }
    return out;
}

// Writes what is staged; a failure leaves it staged for the next write and is logged
// (callers of the store have no error path, and the game must go on).
void Commit(SaveState& s) {
    if (auto r = s.file->Commit(); !r) platform::LogError("save", "save file not written, changes kept for the next write: {}", r.error());
}

// Moves pending system data from memory to the file object without writing to disk. The flag can
// be cleared here because from now on the file's Dirty() reports the waiting entry, even after a
// failed Commit.
void StageSystem(SaveState& s) {
    if (!s.systemChanged) return;
    s.file->Put(SaveHandler::SYS_DATA_FILE_NAME, SystemJson(*s.systemDataDic));
    s.systemChanged = false;
}

// Does nothing without a loaded slot, so it can be called whether or not one is loaded. The entry
// name comes from CurrentTempSlotId, so this must run before that field changes.
void StageSlot(SaveState& s) {
    if (!s.CurrentTempSlotId || !s.tempDataDic) return;
    if (!s.tempChanged) return;
    s.file->Put(SlotKey(*s.CurrentTempSlotId), SlotJson(*s.tempDataDic));
    s.tempChanged = false;
}

// Changes wait in two places: in the map, not yet staged, or in the file object, not yet
// committed. Dirty() concerns the whole file, so a staged slot also makes this true.
bool SystemPending(const SaveState& s) { return s.systemChanged || s.file->Dirty(); }

void LogError(std::string_view what, const std::string& detail) { platform::LogError("save", "{}: {}", what, detail); }

}  // namespace

void SaveHandler::Configure(SaveSettings settings) { State().settings = std::move(settings); }
const SaveSettings& SaveHandler::Settings() { return State().settings; }
bool SaveHandler::IsSystemDataLoaded() { return State().systemDataDic.has_value(); }
platform::rx::Observable<platform::rx::Unit> SaveHandler::OnSystemDataLoad() { return State().onSystemDataLoad.AsObservable(); }

// Gives an empty path until Initialize has created the file object.
std::filesystem::path SaveHandler::FilePath() {
    auto& s = State();
    return s.file ? s.file->Path() : std::filesystem::path();
}

// Opens the save file, loads system data and the slot list, then announces that loading is done.
// The order matters: the map must exist before GetSystemData is called and before a completed node
// run can trigger ApplyChangesToDatabase, since both go through Loaded().
void SaveHandler::Initialize() {
    auto& s = State();
    // Loading twice would drop changes not yet written; system data stays loaded.
    if (s.systemDataDic) return;
    auto& device = platform::DeviceInfo::Current();
    s.initVector = GetMd5Str(device.ProductName() + device.Model());
    s.iv = crypto::ToBytes(s.initVector);

    std::filesystem::path folder = s.settings.folder.empty() ? platform::storage::DataFolder::Get() : s.settings.folder;
    s.file = std::make_unique<platform::storage::SaveFile>(folder / s.settings.fileName,
                                                           s.settings.filePassword.value_or(device.ProductName()));
    // A damaged file is moved aside and kept, the previous generation is tried, and only
    // with neither readable does the profile start empty.
    auto report = s.file->Open();
    for (const auto& p : report.problems) LogError("save file unreadable", p);
    for (const auto& k : report.keptAside) platform::LogError("save", "damaged save file kept as {}", k.string());
    if (report.used == platform::storage::Generation::Backup)
        platform::LogWarn("save", "profile restored from the previous generation of {}", s.file->Path().string());
    if (report.used == platform::storage::Generation::None && !report.keptAside.empty())
        platform::LogError("save", "no readable save file; starting with an empty profile");

    // Starts as an empty map, which is what remains for a new profile or for system data that
    // cannot be parsed. Since systemChanged stays false, the "sys" entry is not rewritten until a
    // value changes.
    s.systemDataDic = TextMap{};
    if (s.file->Has(SYS_DATA_FILE_NAME)) {
        std::string raw = s.file->Load(SYS_DATA_FILE_NAME);
        auto j = platform::ParseJsonOrDiscarded(raw);
        auto parsed = j.is_discarded() ? Result<TextMap>(Fail("not JSON")) : ParseTextMap(j);
        if (parsed) {
            s.systemDataDic = std::move(*parsed);
        } else {
            // Keep the unreadable entry in the file rather than writing over it.
            s.file->Put("sys.unreadable", raw);
            LogError("system data unreadable, kept under sys.unreadable", parsed.error());
        }
    }
    // A failure here must not stop start-up. The set then stays empty, and LoadTempData lists a
    // slot again when it is next loaded.
    try {
        s.existTempDataSlotSet = GetSystemData<std::set<int32_t>>(EXIST_TEMP_SLOT_TITLE, {});
    } catch (const Error& e) {
        LogError("slot list unreadable", e.what());
    }
    s.runsCompleted = platform::rx::MessageBroker::Current().Messages<NodeRunCompletedMessage>().Subscribe(
        [](const NodeRunCompletedMessage&) { ApplyChangesToDatabase(); });
    // An AsyncSubject passes on its last value when it completes, so OnNext alone would reach no
    // subscriber; both calls are needed, in this order.
    s.onSystemDataLoad.OnNext(platform::rx::unit);
    s.onSystemDataLoad.OnCompleted();
}

// Takes bytes 4 to 11 of the 16-byte MD5 digest and writes them as 16 hex characters. Used as
// bytes, that text has exactly the 16-byte length of an AES block, which the IV requires.
std::string SaveHandler::GetMd5Str(std::string_view text) {
    auto digest = crypto::Md5(text);
    return crypto::ToHex(crypto::Bytes(digest.begin() + 4, digest.begin() + 12), true);
}

// The key depends on passPhrase alone and the IV on the device's names, so equal input gives equal
// output. SetSystemJson and SetTempJson rely on this to recognise an unchanged value by comparing
// encrypted texts; with an IV that varied per call, every set would count as a change.
std::string SaveHandler::EncryptString(std::string_view plainText, std::string_view passPhrase) {
    auto& s = State();
    // Builds the IV on demand, so encryption also works before Initialize. The derivation must
    // match the one there, or values written on one path would not read back on the other.
    if (s.iv.size() != 16) {
        auto& device = platform::DeviceInfo::Current();
        s.initVector = GetMd5Str(device.ProductName() + device.Model());
        s.iv = crypto::ToBytes(s.initVector);
    }
    return crypto::Base64Encode(crypto::AesCbcEncrypt(KeyFor(s, passPhrase), s.iv, plainText).value());
}

std::string SaveHandler::DecryptString(std::string_view cipherText, std::string_view passPhrase) {
    auto& s = State();
    if (s.iv.size() != 16) (void)EncryptString("", passPhrase);  // builds the IV
    auto bytes = crypto::Base64Decode(cipherText);
    if (!bytes) throw Error("stored value \"" + std::string(passPhrase) + "\" is not Base64: " + bytes.error());
    auto plain = crypto::AesCbcDecrypt(KeyFor(s, passPhrase), s.iv, *bytes);
    if (!plain) throw Error("stored value \"" + std::string(passPhrase) + "\" cannot be decrypted: " + plain.error());
    return std::move(*plain);
}

// The ID serves as both map key and passphrase, so an entry cannot be renamed by moving its text
// to another key; it has to be decrypted and encrypted again.
std::optional<std::string> SaveHandler::GetSystemJson(std::string_view ID) {
    auto& s = Loaded();
    auto it = s.systemDataDic->find(ID);
    if (it == s.systemDataDic->end()) return std::nullopt;
    return DecryptString(it->second, ID);
}

std::vector<std::string> SaveHandler::SystemDataKeys() {
    auto& s = Loaded();
    std::vector<std::string> keys;
    for (const auto& [k, v] : *s.systemDataDic) keys.push_back(k);
    return keys;
}

// Encrypts first, then compares with the stored text, so that setting an equal value marks nothing
// as changed. Without SaveImmediately the change stays in memory until system data is next staged
// and committed.
void SaveHandler::SetSystemJson(std::string_view ID, const std::string& json, bool SaveImmediately) {
    auto& s = Loaded();
    std::string text = EncryptString(json, ID);
    auto it = s.systemDataDic->find(ID);
    if (it != s.systemDataDic->end() && it->second == text) {
        // The same value may still be waiting for a write; an immediate save must reach
        // the disk even then.
        if (!SaveImmediately || !SystemPending(s)) return;
    } else if (it != s.systemDataDic->end()) {
        it->second = std::move(text);
        s.systemChanged = true;
    } else {
        // Only a new key is checked; one already in the map passed this check earlier or came out
        // of parsed JSON.
        CheckNewKey(ID);
        s.systemDataDic->emplace(std::string(ID), std::move(text));
        s.systemChanged = true;
    }
    if (SaveImmediately) {
        StageSystem(s);
        Commit(s);
    }
}

// Switches to another slot, reading and parsing it completely before touching the current one, so
// a failure leaves the loaded slot as it was. A slot seen for the first time is added to the
// stored slot list at once, but gets no entry of its own until it has a change to stage.
void SaveHandler::LoadTempData(int32_t SlotId) {
    auto& s = Loaded();
    // Reading the loaded slot again would replace its map with the file's entry and lose changes
    // not yet staged.
    if (s.CurrentTempSlotId == SlotId) return;
    std::string raw = s.file->Load(SlotKey(SlotId), "{}");
    auto parsed = ParseSlot(raw);
    // Loading a slot we cannot read would later write an empty map over it.
    if (!parsed) throw Error("temporary slot " + std::to_string(SlotId) + " cannot be read: " + parsed.error());
    // Changes to the slot being replaced are written, not dropped.
    StageSlot(s);
    // Must follow StageSlot: with the ID switched first, the old slot's values would be stored
    // under the new slot's entry.
    s.CurrentTempSlotId = SlotId;
    s.tempDataDic = std::move(*parsed);
    s.tempChanged = false;
    if (!s.existTempDataSlotSet.count(SlotId)) {
        s.existTempDataSlotSet.insert(SlotId);
        SetSystemData(EXIST_TEMP_SLOT_TITLE, s.existTempDataSlotSet, true);
    }
    // A newly listed slot has already caused a commit through SetSystemData; for a known slot,
    // this call is what writes the replaced slot's staged changes.
    Commit(s);
}

std::optional<int32_t> SaveHandler::CurrentTempSlotId() { return State().CurrentTempSlotId; }

void SaveHandler::SetCurrentTempSlotId(std::optional<int32_t> SlotId) {
    if (SlotId) return LoadTempData(*SlotId);
    auto& s = Loaded();
    // Staging has to precede the resets below, which discard the map. If the commit fails, the
    // staged entry is still held by the file object, so unloading does not lose it.
    StageSlot(s);
    Commit(s);
    s.CurrentTempSlotId.reset();
    s.tempDataDic.reset();
    s.tempChanged = false;
}

std::optional<std::string> SaveHandler::GetTempJson(std::string_view ID, int32_t GroupId) {
    auto& s = State();
    if (!s.CurrentTempSlotId || !s.tempDataDic) throw Error(SAVE_ERR_TEMP_NOT_LOADED);
    auto g = s.tempDataDic->find(GroupId);
    if (g == s.tempDataDic->end()) return std::nullopt;
    auto it = g->second.find(ID);
    if (it == g->second.end()) return std::nullopt;
    return DecryptString(it->second, ID);
}

// The counterpart of SetSystemJson for one group of the loaded slot, with the same comparison of
// encrypted texts. A group that does not exist yet is created by the lookup.
void SaveHandler::SetTempJson(std::string_view ID, const std::string& json, int32_t GroupID, bool SaveImmediately) {
    auto& s = State();
    if (!s.CurrentTempSlotId || !s.tempDataDic) throw Error(SAVE_ERR_TEMP_NOT_LOADED);
    std::string text = EncryptString(json, ID);
    auto& group = (*s.tempDataDic)[GroupID];
    auto it = group.find(ID);
    if (it != group.end() && it->second == text) {
        // An equal value needs no new text, but with SaveImmediately an earlier change that is
        // still in memory or staged must be written now.
        if (!SaveImmediately || !(s.tempChanged || s.file->Dirty())) return;
    } else if (it != group.end()) {
        it->second = std::move(text);
        s.tempChanged = true;
    } else {
        CheckNewKey(ID);
        group.emplace(std::string(ID), std::move(text));
        s.tempChanged = true;
    }
    if (SaveImmediately) {
        // Stages the slot alone; changed system data that has not been staged stays in memory
        // until StageSystem runs.
        StageSlot(s);
        Commit(s);
    }
}

void SaveHandler::ApplyChangesToDatabase() {
    auto& s = Loaded();
    // "sys" and the loaded slot go into the same generation, so they never disagree.
    StageSystem(s);
    StageSlot(s);
    Commit(s);
}

bool SaveHandler::HasUnwrittenSystemData() { return SystemPending(Loaded()); }

// Removes the group from memory; the file changes when the slot is next staged and committed. An
// absent group leaves the changed flag as it was.
void SaveHandler::DeleteTempDataGroup(int32_t GroupId) {
    auto& s = State();
    if (!s.CurrentTempSlotId || !s.tempDataDic) throw Error(SAVE_ERR_TEMP_GROUP_NOT_LOADED);
    if (s.tempDataDic->erase(GroupId)) s.tempChanged = true;
}

void SaveHandler::DeleteTempDataTable(int32_t slotID) {
    auto& s = Loaded();
    // The slot is unloaded first, pending changes included, so that a later StageSlot cannot write
    // the deleted entry back.
    if (s.CurrentTempSlotId == slotID) {
        s.CurrentTempSlotId.reset();
        s.tempDataDic.reset();
        s.tempChanged = false;
    }
    // A slot missing from the list leaves the file untouched, though it has been unloaded above if
    // it was the current one.
    if (s.existTempDataSlotSet.erase(slotID)) {
        // The slot list and the slot's entry change in one write.
        s.file->Erase(SlotKey(slotID));
        SetSystemData(EXIST_TEMP_SLOT_TITLE, s.existTempDataSlotSet, false);
        StageSystem(s);
        Commit(s);
    }
}

void SaveHandler::DeleteAllTempDataTable() {
    auto& s = Loaded();
    // Iterates over a copy because DeleteTempDataTable erases from the original set, which would
    // invalidate the loop's iterator. Each listed slot gets its own commit.
    std::set<int32_t> slots = s.existTempDataSlotSet;
    for (int32_t slot : slots) DeleteTempDataTable(slot);
}

#define PELOMIR_SAVE_INSTANTIATE(T)                                                                  \
    template T SaveHandler::GetSystemData<T>(std::string_view, const T&);                           \
    template void SaveHandler::SetSystemData<T>(std::string_view, const T&, bool);                  \
    template T SaveHandler::GetTempData<T>(std::string_view, const T&, int32_t);                    \
    template void SaveHandler::SetTempData<T>(std::string_view, const T&, int32_t, bool);
// Supplies the definitions promised by the header's extern templates. Both sides expand the same
// type list, so a type added there is declared and instantiated together.
PELOMIR_SAVE_VALUE_TYPES(PELOMIR_SAVE_INSTANTIATE)

}  // namespace pelomir

namespace nlohmann {

void adl_serializer<pelomir::SaveDateTime>::to_json(json& j, const pelomir::SaveDateTime& t) {
    using namespace std::chrono;
    // Rounding down rather than toward zero keeps the time of day non-negative before 1970: one
    // millisecond before the epoch falls on day -1 and prints as 1969-12-31T23:59:59.999Z.
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss<milliseconds> hms{t - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                  static_cast<int>(hms.subseconds().count()));
    j = buf;
}

// Accepts what ISO 8601 writers produce: optional fraction, then Z or an offset.
void adl_serializer<pelomir::SaveDateTime>::from_json(const json& j, pelomir::SaveDateTime& t) {
    using namespace std::chrono;
    const std::string text = j.get<std::string>();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    auto bad = [&] { return std::invalid_argument("not an ISO 8601 date-time: " + text); };
    // %n does not count as a conversion, hence the comparison with 6; it stores how many
    // characters were read, which is where the fraction or zone begins.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6) throw bad();
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects dates such as 30 February. Second 60 is accepted for leap seconds and carries
    // over in the sum below, so 23:59:60 becomes midnight of the next day.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 60 || h < 0 || mi < 0 || sec < 0) throw bad();
    size_t pos = static_cast<size_t>(used);
    int64_t ms = 0;
    if (pos < text.size() && text[pos] == '.') {
        // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 ms and ".1239" gives 123: digits
        // after the third are consumed but add nothing.
        int64_t scale = 100;
        for (++pos; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos, scale /= 10)
            ms += (text[pos] - '0') * scale;
    }
    // Stays 0 for Z and also when no zone is given, so a text without one is read as UTC.
    int64_t offsetMin = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int oh = 0, om = 0, n = 0;
        if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d%n", &oh, &om, &n) != 2) throw bad();
        offsetMin = (text[pos] == '-' ? -1 : 1) * (oh * 60 + om);
        pos += 1 + static_cast<size_t>(n);
    }
    // Anything left after the zone makes the text invalid instead of being ignored.
    if (pos != text.size()) throw bad();
    // The offset is subtracted to reach UTC: 10:00:00.25+02:00 has offsetMin 120, so 10 hours plus
    // (0 - 120) minutes gives 08:00:00.250. Duration arithmetic carries across midnight into the
    // neighbouring day.
    t = sys_days{ymd} + hours{h} + minutes{mi - offsetMin} + seconds{sec} + milliseconds{ms};
}

}  // namespace nlohmann
