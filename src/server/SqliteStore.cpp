// The embedded store: one SQLite file in WAL mode with full syncs, so a reply is only
// sent after its redemption is on disk.
#include <sqlite3.h>


#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/CodeStore.h"

namespace pelomir::server {

namespace {

// Owns one prepared statement. A failed prepare leaves it null, which callers test through
// operator bool before use; finalizing null does nothing.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt* get() const { return s_; }
    // A statement that has been stepped must be reset before it takes new values. sqlite3_reset
    // keeps the old bindings, so they are cleared separately.
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // Parameters count from 1, while the result columns read below count from 0. SQLITE_TRANSIENT
    // makes SQLite copy the text, so the string need not outlive the call.
    void Bind(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    int Step() { return sqlite3_step(s_); }
    // A NULL column comes back as an empty string; use Null where the difference matters.
    std::string Text(int col) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }
    int64_t Int(int col) { return sqlite3_column_int64(s_, col); }
    bool Null(int col) { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Holds one connection, opened without SQLite's own mutex, so calls on a store must not overlap
// between threads. The checkpoint thread therefore opens a second connection and never touches
// db_.
class SqliteStore final : public CodeStore {
public:
    explicit SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteStore() override {
        StopCheckpoints();
        sqlite3_close(db_);
    }

    std::string Kind() const override { return "sqlite"; }

    // These settings belong to the connection, so each store applies them again. The busy timeout
    // comes first, letting later statements wait up to 10 seconds for another connection's lock. A
    // failure after the checkpoint thread has started is still cleaned up, since the destructor
    // joins it.
    Result<void> Init() {
        sqlite3_busy_timeout(db_, 10000);
        PELOMIR_TRY(Exec("PRAGMA journal_mode=WAL"));
        PELOMIR_TRY(Exec("PRAGMA synchronous=FULL"));
        PELOMIR_TRY(Exec("PRAGMA foreign_keys=ON"));
        // Checkpoints copy the log into the file with syncs of their own; done inside a
        // commit they stall every reply waiting on it. A thread of ours does them instead.
        PELOMIR_TRY(Exec("PRAGMA wal_autocheckpoint=0"));
        StartCheckpoints();
        return Exec(
            "CREATE TABLE IF NOT EXISTS codes ("
            " code TEXT PRIMARY KEY, goods TEXT NOT NULL, created_ms INTEGER NOT NULL,"
            " revoked INTEGER NOT NULL DEFAULT 0, redeemed_ms INTEGER, device TEXT);"
            "CREATE TABLE IF NOT EXISTS redemptions ("
            " id INTEGER PRIMARY KEY, code TEXT NOT NULL REFERENCES codes(code), device TEXT NOT NULL,"
            " at_ms INTEGER NOT NULL);");
    }

    // Returns only the codes newly stored. A code that already exists changes no row and is left
    // out: with B stored, inserting A, B, A returns just A. Any SQL error rolls back the whole
    // list.
    Result<std::vector<std::string>> Insert(const std::vector<std::string>& codes, const std::string& goods,
                                            int64_t nowMs) override {
        PELOMIR_TRY(Begin());
        Statement ins(db_, "INSERT INTO codes(code, goods, created_ms) VALUES(?,?,?) ON CONFLICT(code) DO NOTHING");
        if (!ins) return Rollback(Error("prepare insert"));
        std::vector<std::string> added;
        for (auto& c : codes) {
            ins.Reset();
            ins.Bind(1, c);
            ins.Bind(2, goods);
            ins.Bind(3, nowMs);
            if (ins.Step() != SQLITE_DONE) return Rollback(Error("insert"));
            if (sqlite3_changes(db_) == 1) added.push_back(c);
        }
        PELOMIR_TRY(Commit());
        return added;
    }

    // Gives one result per attempt, in the same order, which RedeemQueue::Run relies on to match
    // callbacks. A refused code is an ordinary result, but any SQL error undoes the entire batch,
    // including attempts already marked Granted in it.
    Result<std::vector<RedeemResult>> RedeemBatch(const std::vector<RedeemAttempt>& attempts) override {
        PELOMIR_TRY(Begin());
        // Check and claim are one statement, so a code cannot be taken between them; a row comes
        // back only if it was free and not revoked. Later attempts in the batch see earlier
        // claims: if device D1 takes a code, a second try by D1 is Repeated and one by D2 is Used.
        Statement take(db_,
                       "UPDATE codes SET redeemed_ms=?, device=? WHERE code=? AND redeemed_ms IS NULL AND revoked=0 "
                       "RETURNING goods");
        Statement record(db_, "INSERT INTO redemptions(code, device, at_ms) VALUES(?,?,?)");
        Statement look(db_, "SELECT revoked, device, goods FROM codes WHERE code=?");
        if (!take || !record || !look) return Rollback(Error("prepare redeem"));
        std::vector<RedeemResult> out;
        out.reserve(attempts.size());
        for (auto& a : attempts) {
            RedeemResult r;
            take.Reset();
            take.Bind(1, a.atMs);
            take.Bind(2, a.device);
            take.Bind(3, a.code);
            int rc = take.Step();
            if (rc == SQLITE_ROW) {
                r.outcome = RedeemOutcome::Granted;
                r.goods = take.Text(0);
                // The goods are read first because the next step invalidates the row. Stepping on
                // to SQLITE_DONE finishes the statement, as a write still pending would make
                // COMMIT fail.
                if (take.Step() != SQLITE_DONE) return Rollback(Error("redeem"));
                record.Reset();
                record.Bind(1, a.code);
                record.Bind(2, a.device);
                record.Bind(3, a.atMs);
                if (record.Step() != SQLITE_DONE) return Rollback(Error("record redemption"));
            } else if (rc == SQLITE_DONE) {
                // No row was claimed, so this finds out why. Revoked is tested first, so even the
                // device that redeemed the code earlier gets NotFound once it is revoked. If the
                // code has no row at all, r stays as constructed.
                look.Reset();
                look.Bind(1, a.code);
                int lr = look.Step();
                if (lr == SQLITE_ROW && look.Int(0)) {
                    r.outcome = RedeemOutcome::NotFound;
                } else if (lr == SQLITE_ROW && look.Text(1) == a.device) {
                    r.outcome = RedeemOutcome::Repeated;
                    r.goods = look.Text(2);
                } else if (lr == SQLITE_ROW) {
                    r.outcome = RedeemOutcome::Used;
                } else if (lr != SQLITE_DONE)
                    return Rollback(Error("look up code"));
            } else {
                return Rollback(Error("redeem"));
            }
            out.push_back(std::move(r));
        }
        PELOMIR_TRY(Commit());
        return out;
    }

    Result<std::vector<CodeRow>> List() override {
        Statement q(db_, "SELECT code, goods, created_ms, revoked, redeemed_ms, device FROM codes ORDER BY created_ms, code");
        if (!q) return Error("prepare list");
        std::vector<CodeRow> rows;
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) {
            CodeRow row{q.Text(0), q.Text(1), q.Int(2), q.Int(3) != 0, std::nullopt, q.Text(5)};
            // Int would read NULL as 0, which looks like a real time, so the optional is filled
            // only when a value is stored.
            if (!q.Null(4)) row.redeemedMs = q.Int(4);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return Error("list");
        return rows;
    }

    Result<bool> Revoke(const std::string& code) override {
        Statement q(db_, "UPDATE codes SET revoked=1 WHERE code=?");
        if (!q) return Error("prepare revoke");
        q.Bind(1, code);
        if (q.Step() != SQLITE_DONE) return Error("revoke");
        // SQLite counts matched rows even if the value stays the same, so revoking twice returns
        // true both times; false means the code does not exist.
        return sqlite3_changes(db_) > 0;
    }

    Result<std::vector<GoodsStats>> Stats() override {
        // Each comparison yields 0 or 1, so SUM counts the matching rows. Revoked wins over
        // redeemed: one free code, one redeemed, and one redeemed then revoked give 1, 1, 1.
        Statement q(db_,
                    "SELECT goods, SUM(revoked=0 AND redeemed_ms IS NULL), SUM(revoked=0 AND redeemed_ms IS NOT NULL),"
                    " SUM(revoked<>0) FROM codes GROUP BY goods ORDER BY goods");
        if (!q) return Error("prepare stats");
        std::vector<GoodsStats> out;
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) out.push_back({q.Text(0), q.Int(1), q.Int(2), q.Int(3)});
        if (rc != SQLITE_DONE) return Error("stats");
        return out;
    }

    Result<int64_t> RedemptionCount() override {
        Statement q(db_, "SELECT COUNT(*) FROM redemptions");
        if (!q || q.Step() != SQLITE_ROW) return Error("count redemptions");
        return q.Int(0);
    }

private:
    void StartCheckpoints() {
        checkpointer_ = std::thread([this] {
            sqlite3* c = nullptr;
            if (sqlite3_open_v2(path_.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                // SQLite usually hands back a handle even when opening fails, and it must still be
                // closed.
                sqlite3_close(c);
                return;
            }
            sqlite3_busy_timeout(c, 100);
            std::unique_lock lock(checkpointMutex_);
            while (!stopCheckpoints_) {
                // The wait needs no predicate: the loop tests the flag again under the lock, and
                // an early wake only means an early checkpoint. The lock is dropped during the
                // checkpoint so StopCheckpoints can set the flag meanwhile.
                checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
                lock.unlock();
                // Passive: never waits for the writer, never blocks it.
                sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                lock.lock();
            }
            lock.unlock();
            // The last pass also cuts the log file to zero length if it can get the locks within
            // the 100 ms timeout set above.
            sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close(c);
        });
    }
    // Does nothing if the thread never started, as when Init fails early, or was already joined.
    void StopCheckpoints() {
        if (!checkpointer_.joinable()) return;
        {
            std::lock_guard lock(checkpointMutex_);
            stopCheckpoints_ = true;
        }
        checkpointWake_.notify_all();
        checkpointer_.join();
    }

    // Reads the connection's latest error, so call it before any other call on db_. In
    // Rollback(Error(...)) the argument is built first, which keeps the message from the failed
    // statement.
    Failure Error(const char* what) const { return Fail(path_ + ": " + what + ": " + sqlite3_errmsg(db_)); }
    Failure Rollback(Failure f) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return f;
    }
    Result<void> Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = path_ + ": " + (err ? err : "error");
            sqlite3_free(err);
            return Fail(msg);
        }
        return {};
    }
    // Takes the write lock up front, so two writers never deadlock on an upgrade.
    Result<void> Begin() { return Exec("BEGIN IMMEDIATE"); }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, so it is
    // rolled back here.
    Result<void> Commit() {
        auto r = Exec("COMMIT");
        if (!r) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return r;
    }

    sqlite3* db_;
    std::string path_;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopCheckpoints_ = false;
};

}  // namespace

Result<std::unique_ptr<CodeStore>> OpenSqliteStore(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return Fail(msg);
    }
    // The store owns db from here on, so if Init fails its destructor closes the connection.
    auto store = std::make_unique<SqliteStore>(db, path);
    PELOMIR_TRY(store->Init());
    return std::unique_ptr<CodeStore>(std::move(store));
}

}  // namespace pelomir::server
