/*
 * Turns a map of texts into an encrypted, authenticated container and back, and keeps such a map
 * in step with a file. SaveFile::Open hands DecodeContainer to GenerationFile::Read as the check,
 * so a container that fails to decode sends the read on to the backup. Put and Erase change the
 * map and mark it dirty; Commit encodes the whole map and writes it if dirty. Open must come
 * before Commit, as it supplies the keys, whose salt is written into the file again each time.
 */
#include "platform/storage/SaveFile.h"

#include <cstring>

namespace pelomir::platform::storage {
namespace {

using crypto::Bytes;

constexpr char MAGIC[8] = {'P', 'L', 'M', 'R', 'S', 'A', 'V', 'E'};
constexpr size_t SALT = 16, IV = 16, MAC = 32;
// 8 + 4 + 16 + 16 + 4 = 48 bytes: the version starts at offset 8, the salt at 12, the IV at 28 and
// the ciphertext length at 44. With the MAC, a file under 80 bytes is refused.
constexpr size_t HEADER = sizeof MAGIC + 4 + SALT + IV + 4;

// Shifting makes the byte order independent of the machine: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Bounds-checked reader over untrusted bytes.
struct Reader {
    std::string_view s;
    // Must stay at or below s.size(), or the subtractions below would wrap; comparing the
    // remainder also avoids an overflow in pos + n. A failed read leaves it unchanged.
    size_t pos = 0;
    bool U32(uint32_t& v) {
        if (s.size() - pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[pos + i])) << (8 * i);
        pos += 4;
        return true;
    }
    bool Take(size_t n, std::string_view& out) {
        if (s.size() - pos < n) return false;
        out = s.substr(pos, n);
        pos += n;
        return true;
    }
};

// Checks no bounds itself: callers verify the container's length first.
Bytes Slice(std::string_view s, size_t off, size_t n) {
    return Bytes(reinterpret_cast<const uint8_t*>(s.data()) + off, reinterpret_cast<const uint8_t*>(s.data()) + off + n);
}

}  // namespace

FileKeys FileKeys::Derive(std::string_view password, Bytes salt) {
    Bytes k = crypto::Pbkdf2HmacSha256(password, salt, SAVE_KDF_ROUNDS, 64);
    FileKeys keys;
    keys.salt = std::move(salt);
    keys.cipherKey.assign(k.begin(), k.begin() + 32);
    keys.macKey.assign(k.begin() + 32, k.end());
    return keys;
}

std::string EncodePayload(const Entries& entries) {
    size_t size = 4;
    // The two length fields take 8 bytes per entry. Key "a" with value "12" gives 4 + 8 + 1 + 2 =
    // 15 bytes, which padding brings to 16 of ciphertext, and so a container of 48 + 16 + 32 = 96.
    for (const auto& [k, v] : entries) size += 8 + k.size() + v.size();
    std::string out;
    out.reserve(size);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [k, v] : entries) {
        PutU32(out, static_cast<uint32_t>(k.size()));
        out += k;
        PutU32(out, static_cast<uint32_t>(v.size()));
        out += v;
    }
    return out;
}

Result<Entries> DecodePayload(std::string_view bytes) {
    Reader r{bytes};
    uint32_t count = 0;
    if (!r.U32(count)) return Fail("payload too short");
    // Each entry takes at least 8 bytes, so a huge count is refused before any work.
    if (count > (bytes.size() - 4) / 8) return Fail("payload entry count " + std::to_string(count) + " too large");
    Entries out;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kl = 0, vl = 0;
        std::string_view k, v;
        if (!r.U32(kl) || !r.Take(kl, k) || !r.U32(vl) || !r.Take(vl, v))
            return Fail("payload entry " + std::to_string(i) + " truncated");
        if (!out.emplace(std::string(k), std::string(v)).second)
            return Fail("payload has key \"" + std::string(k) + "\" twice");
    }
    if (r.pos != bytes.size()) return Fail("payload has trailing bytes");
    return out;
}

std::string EncodeContainer(const Entries& entries, const FileKeys& keys) {
    Bytes iv = crypto::RandomBytes(IV);
    Bytes cipher = crypto::AesCbcEncrypt(keys.cipherKey, iv, EncodePayload(entries)).value();
    std::string out;
    out.reserve(HEADER + cipher.size() + MAC);
    out.append(MAGIC, sizeof MAGIC);
    PutU32(out, SAVE_FORMAT_VERSION);
    out += crypto::AsText(keys.salt);
    out += crypto::AsText(iv);
    PutU32(out, static_cast<uint32_t>(cipher.size()));
    out += crypto::AsText(cipher);
    // The HMAC is computed before += extends out, so it covers magic to ciphertext. A new field
    // has to be appended above this line to be authenticated.
    out += crypto::AsText(crypto::HmacSha256(crypto::AsText(keys.macKey), out));
    return out;
}

Result<Bytes> ContainerSalt(std::string_view bytes) {
    if (bytes.size() < HEADER + MAC) return Fail("file too short for a save file (" + std::to_string(bytes.size()) + " bytes)");
    if (std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) return Fail("not a save file (bad magic)");
    Reader r{bytes, sizeof MAGIC};
    uint32_t version = 0;
    (void)r.U32(version);
    if (version != SAVE_FORMAT_VERSION) return Fail("unsupported save format version " + std::to_string(version));
    return Slice(bytes, r.pos, SALT);
}

Result<Entries> DecodeContainer(std::string_view bytes, std::string_view password, std::optional<FileKeys>* keysOut) {
    auto salt = ContainerSalt(bytes);
    if (!salt) return salt.failure();
    Reader r{bytes, sizeof MAGIC + 4 + SALT + IV};
    uint32_t n = 0;
    (void)r.U32(n);
    // ContainerSalt has already refused anything under 80 bytes, so the subtraction cannot wrap. A
    // 96-byte file must state n = 16.
    if (n != bytes.size() - HEADER - MAC) return Fail("save file length does not match its header (truncated?)");
    FileKeys keys;
    // An equal salt lets the caller's keys serve again without the costly PBKDF2 run. The password
    // is not compared, so keys passed in must have been derived from the same one.
    if (keysOut && *keysOut && (*keysOut)->salt == *salt) {
        keys = **keysOut;
    } else {
        keys = FileKeys::Derive(password, *salt);
    }
    std::string_view body = bytes.substr(0, bytes.size() - MAC);
    Bytes mac = Slice(bytes, bytes.size() - MAC, MAC);
    if (!crypto::ConstantTimeEqual(mac, crypto::HmacSha256(crypto::AsText(keys.macKey), body)))
        return Fail("save file failed its integrity check (damaged, or another password)");
    Bytes iv = Slice(bytes, sizeof MAGIC + 4 + SALT, IV);
    auto plain = crypto::AesCbcDecrypt(keys.cipherKey, iv, Slice(bytes, HEADER, n));
    if (!plain) return plain.failure();
    auto entries = DecodePayload(*plain);
    if (!entries) return entries.failure();
    // Handed back only after the whole file has decoded, so a refused generation leaves the
    // caller's keys as they were.
    if (keysOut) *keysOut = std::move(keys);
    return entries;
}

SaveFile::SaveFile(std::filesystem::path path, std::string password)
    : file_(std::move(path)), password_(std::move(password)) {}

OpenReport SaveFile::Open() {
    entries_.clear();
    dirty_ = false;
    // Starting from the present keys makes reopening a file with the same salt cheap.
    std::optional<FileKeys> keys = keys_;
    ReadOutcome r = file_.Read([&](std::string_view bytes) -> Result<void> {
        auto e = DecodeContainer(bytes, password_, &keys);
        if (!e) return e.failure();
        entries_ = std::move(*e);
        return {};
    });
    if (r.used == Generation::None) {
        // Nothing readable: a fresh salt for a fresh file.
        keys = FileKeys::Derive(password_, crypto::RandomBytes(SALT));
    }
    keys_ = std::move(keys);
    return OpenReport{r.used, std::move(r.keptAside), std::move(r.problems)};
}

std::string SaveFile::Load(std::string_view key, std::string_view defaultValue) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? std::string(defaultValue) : it->second;
}

bool SaveFile::Put(std::string_view key, std::string value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // An equal text stages nothing, so saving an unchanged value does not by itself cause a
        // disk write.
        if (it->second == value) return false;
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
    return true;
}

bool SaveFile::Erase(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    dirty_ = true;
    return true;
}

Result<void> SaveFile::Commit() {
    // Writing before reading would replace a file we have never looked at.
    if (!keys_) return Fail(Path().string() + ": written before it was opened");
    if (!dirty_) return {};
    PELOMIR_TRY(file_.Write(EncodeContainer(entries_, *keys_)));
    dirty_ = false;
    return {};
}

// Commit writes all that is staged, so earlier Put and Erase calls go to disk with this one, even
// if this value is unchanged.
Result<void> SaveFile::Save(std::string_view key, std::string value) {
    Put(key, std::move(value));
    return Commit();
}

Result<void> SaveFile::DeleteKey(std::string_view key) {
    Erase(key);
    return Commit();
}

Result<void> SaveFile::DeleteFile() {
    // Memory is cleared only after the deletion succeeded. keys_ is kept, so an opened file can be
    // filled and committed again under the same salt.
    PELOMIR_TRY(file_.DeleteAll());
    entries_.clear();
    dirty_ = false;
    return {};
}

}  // namespace pelomir::platform::storage
