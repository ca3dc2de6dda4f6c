#pragma once
// Where redemption codes live. One store object is used by one thread at a time; the
// server gives each writer thread its own. Single use is decided by the database: of
// any number of simultaneous redemptions of one code (in one process or several on
// one PostgreSQL database) exactly one is granted.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace pelomir::server {

// Repeated: the code was redeemed before by the same device; its goods are named
// again, since the first reply may have been lost (the game grants a code once).
enum class RedeemOutcome { Granted, Used, NotFound, Repeated };

struct RedeemAttempt {
    std::string code;
    std::string device;
    int64_t atMs = 0;
};

struct RedeemResult {
    RedeemOutcome outcome = RedeemOutcome::NotFound;
    std::string goods;  // set when granted or repeated
};

struct CodeRow {
    std::string code;
    std::string goods;
    int64_t createdMs = 0;
    bool revoked = false;
    std::optional<int64_t> redeemedMs;
    std::string device;
};

struct GoodsStats {
    std::string goods;
    int64_t fresh = 0, used = 0, revoked = 0;
};

class CodeStore {
public:
    virtual ~CodeStore() = default;
    virtual std::string Kind() const = 0;

    // Adds the codes in one transaction; returns those that did not exist yet.
    virtual Result<std::vector<std::string>> Insert(const std::vector<std::string>& codes, const std::string& goods, int64_t nowMs) = 0;
    // One transaction for the whole batch, durable when this returns. Results are in
    // the order of the attempts; a code twice in one batch is granted once. A used code
    // asked for again by the device that redeemed it is Repeated (not recorded again).
    virtual Result<std::vector<RedeemResult>> RedeemBatch(const std::vector<RedeemAttempt>& attempts) = 0;
    virtual Result<std::vector<CodeRow>> List() = 0;
    // False when no such code exists.
    virtual Result<bool> Revoke(const std::string& code) = 0;
    virtual Result<std::vector<GoodsStats>> Stats() = 0;
    virtual Result<int64_t> RedemptionCount() = 0;
};

// `db` is a PostgreSQL connection URI (postgresql://... or postgres://...) or the path
// of an SQLite file, made if it does not exist.
Result<std::unique_ptr<CodeStore>> OpenStore(const std::string& db);
Result<std::unique_ptr<CodeStore>> OpenSqliteStore(const std::string& path);
Result<std::unique_ptr<CodeStore>> OpenPostgresStore(const std::string& uri);
bool IsPostgresUri(const std::string& db);

// Upper-case letters and digits without look-alikes (no 0/O, 1/I); 16 of them carry
// 80 random bits.
inline constexpr std::string_view CODE_ALPHABET = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr size_t CODE_LENGTH = 16;
std::string NewCode();
bool IsGoodsName(const std::string& goods);
// Mints `count` fresh codes of `goods`, retrying the rare collision.
Result<std::vector<std::string>> MintCodes(CodeStore& store, const std::string& goods, size_t count, int64_t nowMs);

}  // namespace pelomir::server
