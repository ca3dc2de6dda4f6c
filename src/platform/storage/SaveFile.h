#pragma once
// The encrypted key-value save file: text keys to JSON texts, the whole file under a
// password. Container (all integers little-endian):
//   magic "PLMRSAVE" | u32 version (1) | salt[16] | iv[16] | u32 n | ciphertext[n] | mac[32]
// ciphertext = AES-256-CBC/PKCS #7 of the payload under the first half of
// PBKDF2-HMAC-SHA256(password, salt, 1000 rounds, 64 bytes); mac = HMAC-SHA256 under the
// second half over every byte before it (encrypt-then-MAC, so damage and a wrong
// password are refused before anything is parsed). The salt is made once per file and
// kept; the IV is fresh for every write. Payload:
//   u32 count | count x (u32 key length | key | u32 value length | value), keys ascending.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/GenerationFile.h"

namespace pelomir::platform::storage {

using Entries = std::map<std::string, std::string, std::less<>>;

constexpr uint32_t SAVE_FORMAT_VERSION = 1;
// Fixed by the format version. The default password is no secret, so stretching buys
// little; the load of a profile must stay within a couple of milliseconds.
constexpr int SAVE_KDF_ROUNDS = 1000;

// Keys derived from a password and a file's salt; derived once per load.
struct FileKeys {
    crypto::Bytes salt, cipherKey, macKey;
    static FileKeys Derive(std::string_view password, crypto::Bytes salt);
};

std::string EncodeContainer(const Entries& entries, const FileKeys& keys);
// Fails with a short reason on anything but an intact file under the same password.
Result<Entries> DecodeContainer(std::string_view bytes, std::string_view password,
                                std::optional<FileKeys>* keysOut = nullptr);
// The salt of a container, read without the password (to reuse derived keys).
Result<crypto::Bytes> ContainerSalt(std::string_view bytes);

std::string EncodePayload(const Entries& entries);
Result<Entries> DecodePayload(std::string_view bytes);

struct OpenReport {
    Generation used = Generation::None;
    std::vector<std::filesystem::path> keptAside;
    std::vector<std::string> problems;
};

// One save file. Changes are staged in memory and reach the disk in one generation
// per Commit(), so entries changed together are always written together.
class SaveFile {
public:
    SaveFile(std::filesystem::path path, std::string password);

    // Loads the newest readable generation; damaged ones are moved aside (see
    // GenerationFile). Never fails: with nothing readable the file starts empty.
    OpenReport Open();

    const std::filesystem::path& Path() const { return file_.Path(); }
    bool Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    // The stored text, or `defaultValue` when the key is absent.
    std::string Load(std::string_view key, std::string_view defaultValue = {}) const;
    const Entries& All() const { return entries_; }

    // Staged until Commit(); returns whether anything changed.
    bool Put(std::string_view key, std::string value);
    bool Erase(std::string_view key);
    bool Dirty() const { return dirty_; }

    // Writes one generation if anything is staged. On failure the changes stay staged,
    // so the next Commit() tries again.
    Result<void> Commit();

    // The operations of the platform interface: each writes at once.
    Result<void> Save(std::string_view key, std::string value);
    Result<void> DeleteKey(std::string_view key);
    Result<void> DeleteFile();

private:
    GenerationFile file_;
    std::string password_;
    std::optional<FileKeys> keys_;
    Entries entries_;
    bool dirty_ = false;
};

}  // namespace pelomir::platform::storage
