/*
 * Makes redemption codes and chooses the database that holds them. OpenStore picks PostgreSQL or
 * SQLite by the URI prefix; MintCodes draws random codes and inserts them until enough were new.
 * The store decides what is new, so uniqueness does not rest on the random draw.
 */
#include "server/CodeStore.h"

#include <algorithm>

#include "platform/crypto/Crypto.h"

#include "wire/KeyGenRequsetFormat.h"

namespace pelomir::server {

std::string NewCode() {
    static_assert(CODE_ALPHABET.size() == 32, "5 bits per character keeps the choice unbiased");
    auto bytes = platform::crypto::RandomBytes(CODE_LENGTH);
    std::string code(CODE_LENGTH, ' ');
    // The mask keeps five bits, so byte 32 gives index 0, the character 2, and byte 255 gives
    // index 31, Z.
    for (size_t i = 0; i < CODE_LENGTH; ++i) code[i] = CODE_ALPHABET[bytes[i] & 31];
    return code;
}

bool IsGoodsName(const std::string& goods) { return RedemptionFromName(goods).has_value(); }

bool IsPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

Result<std::unique_ptr<CodeStore>> OpenStore(const std::string& db) {
    if (db.empty()) return Fail("no database given");
    return IsPostgresUri(db) ? OpenPostgresStore(db) : OpenSqliteStore(db);
}

Result<std::vector<std::string>> MintCodes(CodeStore& store, const std::string& goods, size_t count, int64_t nowMs) {
    if (!IsGoodsName(goods)) return Fail("unknown goods \"" + goods + "\" (B1 to B6)");
    std::vector<std::string> minted;
    minted.reserve(count);
    constexpr size_t CHUNK = 1000;
    for (int stalled = 0; minted.size() < count;) {
        // Four rounds in a row without a new code end the attempt; one new code resets the count.
        if (stalled > 3) return Fail("could not make unique codes");
        std::vector<std::string> batch;
        // 2500 codes go in as 1000, 1000 and 500; codes lost to collisions are made up in a later
        // round.
        size_t n = std::min(CHUNK, count - minted.size());
        for (size_t i = 0; i < n; ++i) batch.push_back(NewCode());
        auto added = store.Insert(batch, goods, nowMs);
        if (!added) return added.failure();
        stalled = added->empty() ? stalled + 1 : 0;
        minted.insert(minted.end(), added->begin(), added->end());
    }
    return minted;
}

}  // namespace pelomir::server
