// Both stores through one interface: SQLite always, PostgreSQL when the test runs
// under with-postgres.sh (which starts a throw-away server).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include "server/CodeStore.h"
#include "support/LocalKeycodeServer.h"

using namespace pelomir;
using namespace pelomir::server;
using pelomir::testing::TempDir;

namespace {

// A fresh database for each test: a new SQLite file, or a new PostgreSQL database.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    // Leaves in `db_` what OpenStore needs: a file path for SQLite or a connection URI for
    // PostgreSQL. The rest of each test does not know which store it has. A skip here also keeps
    // the test body from running.
    void SetUp() override {
        if (GetParam() == "sqlite") {
            db_ = (dir_.Path() / "codes.sqlite").string();
            return;
        }
        const char* host = std::getenv("PELOMIR_TEST_PG_HOST");
        const char* port = std::getenv("PELOMIR_TEST_PG_PORT");
        if (!host || !port) GTEST_SKIP() << "no PostgreSQL here: run under tests/server/with-postgres.sh";
        static int n = 0;
        // The process id and a counter keep database names apart between tests and between
        // simultaneous runs on one server. Letters, digits and underscores alone need no quoting
        // in the SQL below.
        std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(n++);
        std::string base = std::string("postgresql://postgres@/");
        std::string query = std::string("?host=") + host + "&port=" + port;
        // CREATE DATABASE has to be sent from a connection to some existing database, so the
        // standard "postgres" one is used.
        PGconn* admin = PQconnectdb((base + "postgres" + query).c_str());
        ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
        PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
        PQclear(r);
        PQfinish(admin);
        db_ = base + name + query;
    }

    // Each call opens a separate connection to the same database. It returns null after a failure,
    // so callers assert the pointer before using it.
    std::unique_ptr<CodeStore> Open() {
        auto s = OpenStore(db_);
        EXPECT_TRUE(s.ok()) << (s ? "" : s.error());
        return s ? std::move(*s) : nullptr;
    }

    // Belongs to the fixture, so the directory with the SQLite file outlasts the stores opened
    // inside a test body.
    TempDir dir_;
    std::string db_;
};

std::vector<RedeemOutcome> Outcomes(const std::vector<RedeemResult>& r) {
    std::vector<RedeemOutcome> out;
    for (auto& x : r) out.push_back(x.outcome);
    return out;
}

}  // namespace

TEST_P(StoreTest, MintedCodesAreUniqueUnambiguousAndListedFresh) {
    auto store = Open();
    ASSERT_TRUE(store);
    auto b4 = MintCodes(*store, "B4", 300, 1000);
    auto b1 = MintCodes(*store, "B1", 3, 2000);
    ASSERT_TRUE(b4.ok() && b1.ok());
    // Goods names are matched exactly: neither lower case nor an unlisted name is accepted. The
    // refused calls add no rows, which the total of 303 below confirms.
    EXPECT_FALSE(MintCodes(*store, "b4", 1, 0).ok());
    EXPECT_FALSE(MintCodes(*store, "B7", 1, 0).ok());
    std::set<std::string> unique(b4->begin(), b4->end());
    EXPECT_EQ(unique.size(), 300u);
    for (auto& c : *b4) {
        ASSERT_EQ(c.size(), CODE_LENGTH);
        EXPECT_EQ(c.find_first_not_of(CODE_ALPHABET), std::string::npos) << c;
        EXPECT_EQ(c.find_first_of("01IO"), std::string::npos) << c;
    }
    auto rows = store->List();
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 303u);
    // The list follows the order of minting: the B1 codes came second and stand last.
    EXPECT_EQ(rows->back().goods, "B1");
    EXPECT_FALSE(rows->front().redeemedMs.has_value());

    EXPECT_TRUE(*store->Revoke(b1->front()));
    EXPECT_FALSE(*store->Revoke("NOSUCHCODE"));
    auto stats = store->Stats();
    ASSERT_TRUE(stats.ok());
    ASSERT_EQ(stats->size(), 2u);
    // Statistics are ordered by goods, so B1 comes first although it was minted later. Its three
    // codes are now 2 fresh and 1 revoked.
    EXPECT_EQ((*stats)[0].goods, "B1");
    EXPECT_EQ((*stats)[0].fresh, 2);
    EXPECT_EQ((*stats)[0].revoked, 1);
    EXPECT_EQ((*stats)[1].fresh, 300);
}

TEST_P(StoreTest, ABatchGrantsFreshCodesOnceAndRecordsEachRedemptionDurably) {
    std::string a, b, revoked;
    {
        auto store = Open();
        ASSERT_TRUE(store);
        auto codes = *MintCodes(*store, "B4", 3, 1);
        a = codes[0], b = codes[1], revoked = codes[2];
        ASSERT_TRUE(*store->Revoke(revoked));
        // The attempts are judged in order within the batch: dev-1 takes `a`, dev-2 then finds it
        // used, and dev-1 asking again at the end gets a repeat. A revoked code looks the same as
        // an unknown one. The odd code holds quotes, a backslash and braces, characters with a
        // meaning in SQL strings or array literals.
        std::vector<RedeemAttempt> batch = {
            {a, "dev-1", 100}, {a, "dev-2", 101}, {"UNKNOWN", "dev-3", 102}, {revoked, "dev-4", 103}, {b, "dev-5", 104},
            {"", "dev-6", 105}, {"it's \"odd\" \\ {,}", "dev-7", 106}, {a, "dev-1", 107},
        };
        auto r = store->RedeemBatch(batch);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(Outcomes(*r), (std::vector<RedeemOutcome>{RedeemOutcome::Granted, RedeemOutcome::Used,
                                                            RedeemOutcome::NotFound, RedeemOutcome::NotFound,
                                                            RedeemOutcome::Granted, RedeemOutcome::NotFound,
                                                            RedeemOutcome::NotFound, RedeemOutcome::Repeated}));
        EXPECT_EQ((*r)[0].goods, "B4");
        EXPECT_EQ((*r)[7].goods, "B4");  // the redeeming device asks again: its reply may have been lost
        EXPECT_TRUE(store->RedeemBatch({}).ok());
    }
    auto reopened = Open();  // what was committed is there after a restart
    ASSERT_TRUE(reopened);
    // Eight attempts, but only `a` and `b` were granted.
    EXPECT_EQ(*reopened->RedemptionCount(), 2);
    auto rows = *reopened->List();
    auto row = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.code == a; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->device, "dev-1");
    // The repeat at 107 has not overwritten the time of the first redemption.
    EXPECT_EQ(row->redeemedMs, 100);
    auto again = reopened->RedeemBatch({{b, "dev-9", 200}, {b, "dev-5", 201}, {revoked, "dev-4", 202}});
    EXPECT_EQ(Outcomes(*again),
              (std::vector<RedeemOutcome>{RedeemOutcome::Used, RedeemOutcome::Repeated, RedeemOutcome::NotFound}));
    EXPECT_EQ((*again)[1].goods, "B4");
    EXPECT_EQ(*reopened->RedemptionCount(), 2);  // a repeat is not a new redemption
}

// Writers on separate connections (as separate server instances would be) race for
// the same codes: each code is granted exactly once.
TEST_P(StoreTest, SimultaneousRedemptionsOfOneCodeGrantExactlyOne) {
    std::vector<std::string> codes;
    {
        auto store = Open();
        ASSERT_TRUE(store);
        codes = *MintCodes(*store, "B6", 40, 1);
    }
    constexpr int WRITERS = 6;
    std::vector<std::unique_ptr<CodeStore>> stores;
    // Opened before any thread starts, one for each writer, so the threads share no connection.
    for (int i = 0; i < WRITERS; ++i) stores.push_back(Open());
    std::vector<std::vector<RedeemResult>> results(WRITERS);
    std::vector<std::string> errors(WRITERS);
    std::vector<std::thread> threads;
    for (int i = 0; i < WRITERS; ++i)
        threads.emplace_back([&, i] {
            auto order = codes;
            // Each writer takes the same 40 codes in its own order. Batches of five therefore
            // overlap in different sequences, where a store that locks rows carelessly could
            // deadlock.
            std::shuffle(order.begin(), order.end(), std::mt19937(i));
            for (size_t at = 0; at < order.size(); at += 5) {
                std::vector<RedeemAttempt> batch;
                for (size_t k = at; k < std::min(order.size(), at + 5); ++k) batch.push_back({order[k], "w" + std::to_string(i), 1});
                auto r = stores[i]->RedeemBatch(batch);
                if (!r) {
                    // Kept for the main thread, which checks it after the join; a writer with an
                    // error stops here.
                    errors[i] = r.error();
                    return;
                }
                for (size_t k = 0; k < batch.size(); ++k) {
                    results[i].push_back((*r)[k]);
                    // Borrows the goods field to carry the code, since a result does not say which
                    // code it belongs to. The "!" marks those that were not granted.
                    results[i].back().goods = batch[k].code;  // remember which code
                    if ((*r)[k].outcome != RedeemOutcome::Granted) results[i].back().goods += "!";
                }
            }
        });
    for (auto& t : threads) t.join();
    // A multiset keeps duplicates, so a code granted to two writers shows up as a count of 2; a
    // plain set would hide it.
    std::multiset<std::string> granted;
    for (int i = 0; i < WRITERS; ++i) {
        EXPECT_EQ(errors[i], "");
        for (auto& r : results[i])
            if (r.outcome == RedeemOutcome::Granted) granted.insert(r.goods);
            else EXPECT_EQ(r.outcome, RedeemOutcome::Used);
    }
    EXPECT_EQ(granted.size(), codes.size());
    for (auto& c : codes) EXPECT_EQ(granted.count(c), 1u) << c;
    // The database has to agree with what the writers were told: 40 redemptions for 40 codes.
    EXPECT_EQ(*stores[0]->RedemptionCount(), static_cast<int64_t>(codes.size()));
}

// Runs every test once for each store, with the store's name in the test name.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
