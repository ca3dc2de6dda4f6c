// The shared store for several server instances: PostgreSQL through libpq. A batch of
// redemptions is one call of a server-side function, so it is one round trip and one
// transaction; row locks decide which of two instances gets a code.
#include <libpq-fe.h>

#include "server/CodeStore.h"

namespace pelomir::server {

namespace {

// keycode_redeem returns one row per attempt, in the order of the arrays. 'G' is granted now, 'R'
// already redeemed by the same device, 'U' by another, 'N' unknown or revoked, even if redeemed
// earlier. A code that occurs twice in a batch is settled in order: for devices d1 and d2 the rows
// are 'G' and 'U'.
constexpr const char* SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS codes (
  code TEXT PRIMARY KEY, goods TEXT NOT NULL, created_ms BIGINT NOT NULL,
  revoked BOOLEAN NOT NULL DEFAULT false, redeemed_ms BIGINT, device TEXT);
CREATE TABLE IF NOT EXISTS redemptions (
  id BIGSERIAL PRIMARY KEY, code TEXT NOT NULL REFERENCES codes(code), device TEXT NOT NULL,
  at_ms BIGINT NOT NULL);
CREATE OR REPLACE FUNCTION keycode_redeem(p_codes TEXT[], p_devices TEXT[], p_at BIGINT[])
RETURNS TABLE(out_outcome TEXT, out_goods TEXT) LANGUAGE plpgsql AS $$
DECLARE
  i INT;
  g TEXT;
  rev BOOLEAN;
  dev TEXT;
BEGIN
  -- Lock the batch's rows in one order, so two writers never wait on each other.
  PERFORM 1 FROM codes WHERE code = ANY(p_codes) ORDER BY code FOR UPDATE;
  FOR i IN 1 .. coalesce(array_length(p_codes, 1), 0) LOOP
    UPDATE codes SET redeemed_ms = p_at[i], device = p_devices[i]
      WHERE code = p_codes[i] AND redeemed_ms IS NULL AND NOT revoked
      RETURNING codes.goods INTO g;
    IF FOUND THEN
      INSERT INTO redemptions(code, device, at_ms) VALUES (p_codes[i], p_devices[i], p_at[i]);
      out_outcome := 'G';
      out_goods := g;
    ELSE
      SELECT c.revoked, c.device, c.goods INTO rev, dev, g FROM codes c WHERE c.code = p_codes[i];
      out_goods := NULL;
      IF NOT FOUND OR rev THEN out_outcome := 'N';
      ELSIF dev = p_devices[i] THEN out_outcome := 'R'; out_goods := g;
      ELSE out_outcome := 'U';
      END IF;
    END IF;
    RETURN NEXT;
  END LOOP;
END $$;
)SQL";

// A text[] literal; every element quoted, so any text survives.
std::string ArrayLiteral(const std::vector<std::string>& items) {
    // The items a"b and c become {"a\"b","c"}, and an empty list becomes {}. Quoting also keeps
    // commas, braces and the bare word NULL as plain text.
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

// Owns one libpq result; copying is barred because both copies would clear it. A null result is
// fine to hold: libpq reports it as a fatal error, so callers check Status before reading rows.
class Res {
public:
    explicit Res(PGresult* r) : r_(r) {}
    ~Res() { PQclear(r_); }
    Res(const Res&) = delete;
    Res& operator=(const Res&) = delete;
    PGresult* get() const { return r_; }
    ExecStatusType Status() const { return PQresultStatus(r_); }
    int Rows() const { return PQntuples(r_); }
    // libpq gives an empty string for SQL NULL, so use Null where the two must be told apart.
    std::string Text(int row, int col) const { return PQgetvalue(r_, row, col); }
    bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    // stoll throws on an empty string: a column that can be NULL has to be tested with Null first,
    // as List does.
    int64_t Int(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }

private:
    PGresult* r_;
};

// Owns a single connection and has no lock of its own. libpq does not allow two threads to use one
// connection at once, so calls must not overlap.
class PostgresStore final : public CodeStore {
public:
    explicit PostgresStore(PGconn* c) : c_(c) {}
    ~PostgresStore() override { PQfinish(c_); }
    std::string Kind() const override { return "postgresql"; }

    // Must succeed before RedeemBatch can work, as it creates the function called there. The
    // advisory lock belongs to the transaction, so COMMIT or ROLLBACK frees it for the next
    // instance.
    Result<void> Init() {
        // Instances starting together must not race on CREATE.
        PELOMIR_TRY(Command("BEGIN"));
        auto r = [&]() -> Result<void> {
            PELOMIR_TRY(Command("SELECT pg_advisory_xact_lock(1146311)"));
            // Several statements in one string work with PQexec but not with PQexecParams, which
            // takes a single command.
            PELOMIR_TRY(Command(SCHEMA));
            return Command("COMMIT");
        }();
        // Leaves the failed transaction; until then PostgreSQL would refuse further commands on
        // this connection. The first error is the one returned.
        if (!r) (void)Command("ROLLBACK");
        return r;
    }

    // Returns the codes really added. One that already exists, or comes a second time in the list,
    // is skipped without an error, so the caller learns of collisions by comparing.
    Result<std::vector<std::string>> Insert(const std::vector<std::string>& codes, const std::string& goods,
                                            int64_t nowMs) override {
        std::string arr = ArrayLiteral(codes), now = std::to_string(nowMs);
        const char* params[] = {arr.c_str(), goods.c_str(), now.c_str()};
        Res r(PQexecParams(c_,
                           "INSERT INTO codes(code, goods, created_ms) SELECT unnest($1::text[]), $2, $3 "
                           "ON CONFLICT (code) DO NOTHING RETURNING code",
                           3, nullptr, params, nullptr, nullptr, 0));
        if (r.Status() != PGRES_TUPLES_OK) return Error("insert");
        std::vector<std::string> added;
        for (int i = 0; i < r.Rows(); ++i) added.push_back(r.Text(i, 0));
        return added;
    }

    // Results line up with `attempts` by index. The three arrays are parallel: element i of each
    // describes attempt i.
    Result<std::vector<RedeemResult>> RedeemBatch(const std::vector<RedeemAttempt>& attempts) override {
        std::vector<std::string> codes, devices, ats;
        for (auto& a : attempts) {
            codes.push_back(a.code);
            devices.push_back(a.device);
            ats.push_back(std::to_string(a.atMs));
        }
        std::string p1 = ArrayLiteral(codes), p2 = ArrayLiteral(devices), p3 = ArrayLiteral(ats);
        const char* params[] = {p1.c_str(), p2.c_str(), p3.c_str()};
        // A batch is one statement: when the server gives up on it (deadlock, or a
        // serialization failure under stricter isolation) nothing was written; try again.
        for (int attempt = 0;; ++attempt) {
            Res r(PQexecParams(c_, "SELECT out_outcome, out_goods FROM keycode_redeem($1::text[], $2::text[], $3::bigint[])",
                               3, nullptr, params, nullptr, nullptr, 0));
            if (r.Status() == PGRES_TUPLES_OK) return Read(r, attempts.size());
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            // SQLSTATE 40P01 is a deadlock and 40001 a serialization failure. An error raised by
            // libpq itself, such as a lost connection, carries no state, so the pointer is null
            // and the batch is not retried.
            bool retry = state && (std::string(state) == "40P01" || std::string(state) == "40001");
            // Counting starts at 0, so a batch gets at most six tries.
            if (!retry || attempt >= 5) return Error("redeem");
        }
    }

    static Result<std::vector<RedeemResult>> Read(const Res& r, size_t expected) {
        // Matching is by position alone, so a different number of rows would give answers to the
        // wrong attempts.
        if (r.Rows() != static_cast<int>(expected)) return Fail("redeem: wrong number of results");
        std::vector<RedeemResult> out(expected);
        for (int i = 0; i < r.Rows(); ++i) {
            auto o = r.Text(i, 0);
            // 'N' and any other letter end as NotFound. Goods are NULL for 'N' and 'U', and the
            // field then keeps its default.
            out[i].outcome = o == "G"   ? RedeemOutcome::Granted
                             : o == "R" ? RedeemOutcome::Repeated
                             : o == "U" ? RedeemOutcome::Used
                                        : RedeemOutcome::NotFound;
            if (!r.Null(i, 1)) out[i].goods = r.Text(i, 1);
        }
        return out;
    }

    Result<std::vector<CodeRow>> List() override {
        Res r(PQexec(c_, "SELECT code, goods, created_ms, revoked, redeemed_ms, coalesce(device, '') FROM codes "
                         "ORDER BY created_ms, code"));
        if (r.Status() != PGRES_TUPLES_OK) return Error("list");
        std::vector<CodeRow> rows;
        for (int i = 0; i < r.Rows(); ++i) {
            // Values arrive as text, a boolean as "t" or "f". A missing device becomes an empty
            // string, while a missing redemption time stays nullopt.
            CodeRow row{r.Text(i, 0), r.Text(i, 1), r.Int(i, 2), r.Text(i, 3) == "t", std::nullopt, r.Text(i, 5)};
            if (!r.Null(i, 4)) row.redeemedMs = r.Int(i, 4);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // True if the code exists, even when it was revoked before, because the UPDATE matches the row
    // either way. PQcmdTuples gives the number of rows as text.
    Result<bool> Revoke(const std::string& code) override {
        const char* params[] = {code.c_str()};
        Res r(PQexecParams(c_, "UPDATE codes SET revoked = true WHERE code = $1", 1, nullptr, params, nullptr, nullptr, 0));
        if (r.Status() != PGRES_COMMAND_OK) return Error("revoke");
        return std::string(PQcmdTuples(r.get())) != "0";
    }

    // The three counts do not overlap, and revoked wins. Of 10 codes with 3 redeemed, one of those
    // revoked since, the row reads 7, 2, 1.
    Result<std::vector<GoodsStats>> Stats() override {
        Res r(PQexec(c_,
                     "SELECT goods, count(*) FILTER (WHERE NOT revoked AND redeemed_ms IS NULL),"
                     " count(*) FILTER (WHERE NOT revoked AND redeemed_ms IS NOT NULL),"
                     " count(*) FILTER (WHERE revoked) FROM codes GROUP BY goods ORDER BY goods"));
        if (r.Status() != PGRES_TUPLES_OK) return Error("stats");
        std::vector<GoodsStats> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Int(i, 1), r.Int(i, 2), r.Int(i, 3)});
        return out;
    }

    // Counts grants: keycode_redeem adds a row for 'G' alone, so repeated requests do not raise it
    // and a revocation does not lower it.
    Result<int64_t> RedemptionCount() override {
        Res r(PQexec(c_, "SELECT count(*) FROM redemptions"));
        if (r.Status() != PGRES_TUPLES_OK) return Error("count redemptions");
        return r.Int(0, 0);
    }

private:
    // The message is that of the connection's latest operation, so call this before sending
    // another command.
    Failure Error(const char* what) const { return Fail(std::string("postgresql: ") + what + ": " + PQerrorMessage(c_)); }
    Result<void> Command(const char* sql) {
        Res r(PQexec(c_, sql));
        // A SELECT, such as the one taking the advisory lock, reports tuples; the other commands
        // report plain success.
        if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK) return Error("command");
        return {};
    }

    PGconn* c_;
};

}  // namespace

Result<std::unique_ptr<CodeStore>> OpenPostgresStore(const std::string& uri) {
    PGconn* c = PQconnectdb(uri.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // The URI may carry a password: name the failure, not the URI.
        std::string msg = std::string("postgresql: cannot connect: ") + (c ? PQerrorMessage(c) : "out of memory");
        // A failed connection object still has to be freed. The message is copied first because
        // its text lives inside that object.
        PQfinish(c);
        return Fail(msg);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
    // From here the store owns the connection, so a failing Init closes it on the way out.
    auto store = std::make_unique<PostgresStore>(c);
    PELOMIR_TRY(store->Init());
    return std::unique_ptr<CodeStore>(std::move(store));
}

}  // namespace pelomir::server
