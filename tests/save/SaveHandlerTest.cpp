/*
 * Drives SaveHandler through its static calls against a real temporary folder and checks both what
 * it returns and what lands on disk. The fixture's constructor only configures the handler, so a
 * test calls Initialize itself before it touches system data, and LoadTempData before it touches
 * slot data. Set calls stay in memory until an immediate write, a flush with
 * ApplyChangesToDatabase or a slot change. Restart then drops that memory, so later reads have to
 * come from the file. Where the stored form matters, tests decode the container themselves or
 * compare sync counters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/IdHolder.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/GenerationFile.h"
#include "save/SaveFixture.h"

using namespace pelomir;
using pelomir::platform::storage::SyncCounters;
namespace crypto = pelomir::platform::crypto;

namespace {

using SaveHandlerTest = pelomir::testing::SaveFixture;

// Turns an expected failure into a comparable string. Exceptions of other types pass through and
// fail the test, and the fixed text for "nothing thrown" makes a missing error show up readably in
// the comparison.
template <class F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(SaveHandlerTest, MisuseFailsWithTheFixedMessagesAndChangesNothing) {
    // These run before Initialize. The immediate write is in the table on purpose: it has to be
    // refused before it reaches the disk, which the check that no file exists confirms afterwards.
    const std::pair<std::function<void()>, const char*> beforeInit[] = {
        {[] { (void)SaveHandler::GetSystemData<int32_t>("KC", 0); }, "未加载系统数据"},
        {[] { SaveHandler::SetSystemData<int32_t>("KC", 1, true); }, "未加载系统数据"},
        {[] { SaveHandler::ApplyChangesToDatabase(); }, "未加载系统数据"},
        {[] { (void)SaveHandler::GetTempData<int32_t>("a", 0); }, "并未加载临时数据"},
        {[] { SaveHandler::SetTempData<int32_t>("a", 1); }, "并未加载临时数据"},
        {[] { SaveHandler::DeleteTempDataGroup(0); }, "并未加载临时数据的SQL"},
    };
    for (const auto& [op, message] : beforeInit) EXPECT_EQ(ErrorOf(op), message);
    EXPECT_FALSE(SaveHandler::IsSystemDataLoaded());
    EXPECT_FALSE(std::filesystem::exists(File()));

    // Initialize loads system data but selects no slot, so the temp calls must go on failing with
    // the same texts as before. Reading a value and deleting a group have different messages.
    SaveHandler::Initialize();
    EXPECT_EQ(ErrorOf([] { (void)SaveHandler::GetTempData<int32_t>("a", 0, 2); }), "并未加载临时数据");
    EXPECT_EQ(ErrorOf([] { SaveHandler::DeleteTempDataGroup(); }), "并未加载临时数据的SQL");
    EXPECT_FALSE(SaveHandler::CurrentTempSlotId());
}

// A read from a second thread must raise an error, and the handler must still work on the main
// thread afterwards. With NDEBUG defined the assertion does not exist, so the test skips itself
// and returns early.
TEST_F(SaveHandlerTest, IsMainThreadStateInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug-build assertion";
#endif
    SaveHandler::Initialize();
    std::string error = "(no error)";
    // The error is caught inside the worker because an exception leaving a thread function ends
    // the process through std::terminate. The join makes it sound to read the string from the main
    // thread.
    std::thread worker([&] { error = ErrorOf([] { (void)SaveHandler::GetSystemData<int32_t>("KC", 0); }); });
    worker.join();
    EXPECT_NE(error.find("off the main thread"), std::string::npos) << error;
    // "KC" was not stored, so the fallback 7 comes back; the refused call left nothing behind that
    // would block this one.
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 7), 7);
}

// Reading with a fallback must not store the fallback: after two reads there is still no file. The
// first immediate write then creates it with a single entry, "sys", which is a JSON object holding
// the system keys.
TEST_F(SaveHandlerTest, FirstStartGivesDefaultsAndTheFirstImmediateWriteCreatesSys) {
    SaveHandler::Initialize();
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 3), 3);
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<int32_t>>("LevelData", {1, 0}), (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(std::filesystem::exists(File()));
    SaveHandler::SetSystemData<int32_t>("KC", 5, true);
    auto disk = OnDisk();
    ASSERT_EQ(disk.size(), 1u);
    auto sys = nlohmann::json::parse(disk.at("sys"));
    EXPECT_TRUE(sys.is_object());
    EXPECT_TRUE(sys.contains("KC"));
}

// All values are set as pending and written by one flush. The fallback in every read after the
// restart differs from the stored value, so a lost or undecodable entry cannot pass by accident.
TEST_F(SaveHandlerTest, EveryStoredTypeComesBackAfterARestart) {
    SaveHandler::Initialize();
    // The odd 123 milliseconds show that the fraction of a second survives storage, not just whole
    // seconds.
    const SaveDateTime when = SaveDateTime{} + std::chrono::milliseconds(1700000000123);
    SaveHandler::SetSystemData<int32_t>("i", -7);
    SaveHandler::SetSystemData<bool>("b", true);
    SaveHandler::SetSystemData<float>("f", 0.1f);
    SaveHandler::SetSystemData<SaveDateTime>("d", when);
    SaveHandler::SetSystemData<std::vector<int32_t>>("li", {3, 1, 2});
    SaveHandler::SetSystemData<std::vector<bool>>("lb", {true, false});
    SaveHandler::SetSystemData<std::vector<std::vector<int32_t>>>("ll", {{1}, {}, {2, 3}});
    SaveHandler::SetSystemData<std::set<int32_t>>("s", {5, 1});
    SaveHandler::SetSystemData<std::string>("t", "中文");
    SaveHandler::ApplyChangesToDatabase();
    Restart();
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("i", 0), -7);
    EXPECT_EQ(SaveHandler::GetSystemData<bool>("b", false), true);
    // Compared exactly, not within a tolerance: the text form of a float must parse back to the
    // same bits.
    EXPECT_EQ(SaveHandler::GetSystemData<float>("f", 0), 0.1f);
    EXPECT_EQ(SaveHandler::GetSystemData<SaveDateTime>("d", {}), when);
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<int32_t>>("li", {}), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<bool>>("lb", {}), (std::vector<bool>{true, false}));
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<std::vector<int32_t>>>("ll", {}),
              (std::vector<std::vector<int32_t>>{{1}, {}, {2, 3}}));
    EXPECT_EQ(SaveHandler::GetSystemData<std::set<int32_t>>("s", {}), (std::set<int32_t>{1, 5}));
    EXPECT_EQ(SaveHandler::GetSystemData<std::string>("t", ""), "中文");
}

TEST_F(SaveHandlerTest, StoredFormOfOneValue) {
    // MD5("abc") = 90015098 3cd24fb0d6963f7d 28e17f72: bytes 4..11, uppercase.
    EXPECT_EQ(SaveHandler::GetMd5Str("abc"), "3CD24FB0D6963F7D");
    SaveHandler::Initialize();
    // Pairs a typed write with the JSON text expected under its encryption. The float must come
    // out as 0.1 and not as the longer decimal of its widened double, the set {2, 1} is written in
    // sorted order as [1,2], and the time is UTC with milliseconds.
    const struct {
        std::function<void()> set;
        const char* key;
        const char* json;
    } table[] = {
        {[] { SaveHandler::SetSystemData<int32_t>("KC", 5); }, "KC", "5"},
        {[] { SaveHandler::SetSystemData<bool>("vb", false); }, "vb", "false"},
        {[] { SaveHandler::SetSystemData<float>("vol", 0.1f); }, "vol", "0.1"},
        {[] { SaveHandler::SetSystemData<std::set<int32_t>>("set", {2, 1}); }, "set", "[1,2]"},
        {[] { SaveHandler::SetSystemData<std::vector<std::vector<int32_t>>>("ll", {{1, 2}, {}}); }, "ll", "[[1,2],[]]"},
        {[] { SaveHandler::SetSystemData(
                  "su_d", SaveDateTime{} + std::chrono::milliseconds(1700000000123)); }, "su_d",
         "\"2023-11-14T22:13:20.123Z\""},
    };
    for (const auto& row : table) row.set();
    SaveHandler::ApplyChangesToDatabase();
    auto sys = nlohmann::json::parse(OnDisk().at("sys"));
    // IV: the 16 ASCII characters of GetMd5Str(product name + model); key: PBKDF1 of the
    // value's own key text.
    const auto iv = crypto::ToBytes(SaveHandler::GetMd5Str("pelomirDesktop"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        // Every value is held as a Base64 string inside "sys", even numbers and booleans.
        auto stored = sys.at(row.key).get<std::string>();
        auto cipher = crypto::Base64Decode(stored).value();
        // Decrypts with the crypto primitives directly instead of through SaveHandler. A change
        // made alike to EncryptString and DecryptString would still round-trip, but would fail
        // here, and it would make existing saves unreadable.
        EXPECT_EQ(crypto::AesCbcDecrypt(crypto::Pbkdf1Sha1(row.key, {}, 100, 32), iv, cipher).value(), row.json);
        EXPECT_EQ(stored, SaveHandler::EncryptString(row.json, row.key));  // same value, same text
        EXPECT_EQ(SaveHandler::DecryptString(stored, row.key), row.json);
    }
}

// The load notice behaves like a one-shot signal: a subscriber from before Initialize waits for
// it, and one that comes later gets it at once inside Subscribe. Both also receive the completion
// call, hence two completions from two subscribers.
TEST_F(SaveHandlerTest, SystemDataLoadFiresOnceAndReplaysToLateSubscribers) {
    int early = 0, late = 0, completed = 0;
    auto a = SaveHandler::OnSystemDataLoad().Subscribe([&] { ++early; }, [&] { ++completed; });
    EXPECT_EQ(early, 0);
    SaveHandler::Initialize();
    SaveHandler::Initialize();  // a second call loads nothing and fires nothing
    auto b = SaveHandler::OnSystemDataLoad().Subscribe([&] { ++late; }, [&] { ++completed; });
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(completed, 2);
}

TEST_F(SaveHandlerTest, AnUnreadableFileStillFiresTheLoadNotice) {
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // Initialize reads it.
    std::ofstream(File()) << "not a save file";
    bool fired = false;
    auto d = SaveHandler::OnSystemDataLoad().Subscribe([&] { fired = true; });
    SaveHandler::Initialize();
    // Code waiting for the notice must not hang because the save was bad. There is no backup here
    // either, so this covers a load that finds nothing usable.
    EXPECT_TRUE(fired);
    EXPECT_EQ(FilesNamed("save.dat.damaged-"), 1u);
}

// Sync counts stand in for disk writes. The snapshot is taken after the first write, so an equal
// count later means that neither the repeated value nor the empty flush touched the file.
TEST_F(SaveHandlerTest, AnUnchangedImmediateWriteWritesNothing) {
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 5, true);
    auto syncs = SyncCounters::FileSyncs();
    SaveHandler::SetSystemData<int32_t>("KC", 5, true);
    EXPECT_EQ(SyncCounters::FileSyncs(), syncs);
    SaveHandler::ApplyChangesToDatabase();  // nothing changed either
    EXPECT_EQ(SyncCounters::FileSyncs(), syncs);
}

// Guards the shortcut for unchanged values. The second call carries the same text as the one in
// memory, so a check that compares text alone would skip the write and lose the value; whether it
// is still pending has to count as well.
TEST_F(SaveHandlerTest, AnImmediateWriteOfAPendingValueReachesTheDisk) {
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 5, false);
    SaveHandler::SetSystemData<int32_t>("KC", 5, true);  // same text, but not yet on disk
    Restart();
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 0), 5);

    // The same case for slot data, where the last two arguments are the group and the immediate
    // flag. Restart selects no slot, so the slot must be loaded again before the read.
    SaveHandler::LoadTempData(1);
    SaveHandler::SetTempData<int32_t>("a", 9, 0, false);
    SaveHandler::SetTempData<int32_t>("a", 9, 0, true);
    Restart();
    SaveHandler::LoadTempData(1);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("a", 0), 9);
}

TEST_F(SaveHandlerTest, DamagedFileComesBackFromTheBackupAndIsKept) {
    // Generation 1 then 2: "KC" 1 sits in .bak, "KC" 2 in the file.
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 1, true);
    SaveHandler::SetSystemData<int32_t>("KC", 2, true);
    // Both generations are captured now, since the lambda and the loop below restart the handler
    // and rewrite these files.
    const std::string good = Bytes(File()), backup = Bytes(File().string() + ".bak");
    std::string flipped = good;
    // XOR with a one-bit mask is certain to change the byte, whereas assigning a fixed value might
    // match what was there.
    flipped[good.size() - 40] ^= 0x04;
    // Produces a well-formed container that was encrypted under another password. The lambda
    // leaves the handler pointed at other.dat; the plain Restart in the loop goes back to the
    // default settings and save.dat.
    const std::string otherPassword = [&] {
        Restart(Settings("other.dat", "another"));
        SaveHandler::SetSystemData<int32_t>("KC", 7, true);
        return Bytes(dir / "other.dat");
    }();
    const std::pair<const char*, std::string> damage[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"flipped byte", flipped},
        {"wrong password", otherPassword},
        {"empty", ""},
        {"garbage", "{\"sys\": \"not what we write\"}"},
    };
    for (const auto& [name, bytes] : damage) {
        SCOPED_TRACE(name);
        // File and backup are both reset each round, so that one recovery cannot influence the
        // next.
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
        std::ofstream(File().string() + ".bak", std::ios::binary | std::ios::trunc) << backup;
        // Damaged copies pile up over the rounds, so the check is for one more than before rather
        // than for a fixed number.
        const size_t keptBefore = FilesNamed("save.dat.damaged-");
        Restart();
        // 1 is the backup's value. A result of 2 would mean the damaged file was accepted, and 0
        // that the backup was not used.
        EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 0), 1);
        EXPECT_EQ(FilesNamed("save.dat.damaged-"), keptBefore + 1);
        EXPECT_EQ(Bytes(File().string() + ".bak"), backup);  // the backup itself is untouched
        EXPECT_TRUE(world->Log().Contains("damaged save file kept as " + (dir / "save.dat.damaged-").string(),
                                          platform::LogLevel::Error));
    }
    // Every damaged copy is still there, byte for byte.
    size_t matched = 0;
    // The five damage contents differ from one another, so a kept copy can match just one of them.
    // If a later copy had overwritten an earlier one, the total would fall below five.
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind("save.dat.damaged-", 0) == 0)
            for (const auto& [name, bytes] : damage) matched += Bytes(e.path()) == bytes;
    EXPECT_EQ(matched, std::size(damage));
}

// Two writes are needed for a backup to exist at all. With both generations ruined the handler
// still counts as loaded and reads give fallbacks, while both bad files are kept under new names.
TEST_F(SaveHandlerTest, BothGenerationsUnreadableStartsEmptyWithoutDeletingAnything) {
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 1, true);
    SaveHandler::SetSystemData<int32_t>("KC", 2, true);
    std::ofstream(File(), std::ios::trunc) << "x";
    std::ofstream(File().string() + ".bak", std::ios::trunc) << "y";
    Restart();
    EXPECT_TRUE(SaveHandler::IsSystemDataLoaded());
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 0), 0);
    // The prefix is matched from the start of the name, so the kept backup, whose name has ".bak"
    // in the middle, is not counted here and gets its own check.
    EXPECT_EQ(FilesNamed("save.dat.damaged-"), 1u);
    EXPECT_EQ(FilesNamed("save.dat.bak.damaged-"), 1u);
    EXPECT_TRUE(world->Log().Contains("starting with an empty profile", platform::LogLevel::Error));
}

// Opens the containers directly to show which password encrypted them: the default file opens with
// the product name, the custom one does not. Restarting with the same custom settings then reads
// the value back.
TEST_F(SaveHandlerTest, FilePasswordIsASettingDefaultingToTheProductName) {
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 4, true);
    EXPECT_TRUE(platform::storage::DecodeContainer(Bytes(File()), "pelomir").ok());

    Restart(Settings("custom.dat", "s3cret"));
    SaveHandler::SetSystemData<int32_t>("KC", 6, true);
    EXPECT_FALSE(platform::storage::DecodeContainer(Bytes(dir / "custom.dat"), "pelomir").ok());
    Restart(Settings("custom.dat", "s3cret"));
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 0), 6);
}

TEST_F(SaveHandlerTest, AValueFromAnotherDeviceModelRaisesAndStaysAsStored) {
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("KC", 8, true);
    const std::string stored = nlohmann::json::parse(OnDisk().at("sys")).at("KC");
    // These are the fixture's start steps done by hand. The model has to be set after the new
    // world exists and before Initialize, because the IV for stored values is derived from the
    // product name plus the model; Restart would initialize too early.
    world.reset();
    world.emplace();
    platform::storage::DataFolder::Set(dir.Path());
    platform::DeviceInfo::Current().Set({.model = "Phone X"});
    SaveHandler::Initialize();
    // The error must name the key, so that a log shows which value could not be read. Returning
    // the fallback 0 would hide the problem.
    EXPECT_NE(ErrorOf([] { (void)SaveHandler::GetSystemData<int32_t>("KC", 0); }).find("KC"), std::string::npos);
    SaveHandler::ApplyChangesToDatabase();
    // A flush must carry the unreadable value along unchanged, neither dropping it nor encrypting
    // it again.
    EXPECT_EQ(nlohmann::json::parse(OnDisk().at("sys")).at("KC"), stored);
}

// Follows one slot through its life: loading registers it in "ExistSlots", groups keep equal keys
// apart, and deleting the slot removes its entry and unloads it.
TEST_F(SaveHandlerTest, TempSlotsGroupsAndTheirDeletion) {
    SaveHandler::Initialize();
    SaveHandler::LoadTempData(3);
    auto syncs = SyncCounters::FileSyncs();
    SaveHandler::LoadTempData(3);  // already loaded: nothing
    EXPECT_EQ(SyncCounters::FileSyncs(), syncs);
    EXPECT_EQ(SaveHandler::GetSystemData<std::set<int32_t>>("ExistSlots", {}), (std::set<int32_t>{3}));
    EXPECT_EQ(SaveHandler::CurrentTempSlotId(), 3);

    SaveHandler::SetTempData<int32_t>("a", 1, 0);
    SaveHandler::SetTempData<int32_t>("a", 2, 5);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("a", 0, 5), 2);
    // Group 4 holds nothing, so the fallback comes back even though "a" exists in groups 0 and 5.
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("a", -1, 4), -1);
    SaveHandler::ApplyChangesToDatabase();
    auto slot = nlohmann::json::parse(OnDisk().at("data_3"));
    // The slot entry is an object of groups, here "0" and "5", and each group maps keys to
    // encrypted strings.
    EXPECT_EQ(slot.size(), 2u);
    EXPECT_TRUE(slot.at("5").at("a").is_string());

    SaveHandler::DeleteTempDataGroup(5);  // memory only until the next save of the slot
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("a", -1, 5), -1);
    EXPECT_TRUE(nlohmann::json::parse(OnDisk().at("data_3")).contains("5"));
    SaveHandler::ApplyChangesToDatabase();
    EXPECT_FALSE(nlohmann::json::parse(OnDisk().at("data_3")).contains("5"));

    Restart();
    SaveHandler::LoadTempData(3);
    // No group is given, and the answer is the 1 stored in group 0, so that is the default group.
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("a", 0), 1);
    SaveHandler::DeleteTempDataTable(3);
    EXPECT_FALSE(SaveHandler::CurrentTempSlotId());
    // The fallback {1} is not empty on purpose: an empty result proves that an empty set was
    // stored, rather than the key being missing. The entry leaves the disk without a separate
    // flush.
    EXPECT_EQ(SaveHandler::GetSystemData<std::set<int32_t>>("ExistSlots", {1}), std::set<int32_t>{});
    EXPECT_FALSE(OnDisk().count("data_3"));
    EXPECT_EQ(ErrorOf([] { (void)SaveHandler::GetTempData<int32_t>("a", 0); }), "并未加载临时数据");
}

// Both holders share the ID "shown" but differ in type and target: one goes to system data, the
// other to group 4 of the loaded slot. A mix-up would make one overwrite the other or fail to
// decode. The holder for slot data is subject to the same loading rule as GetTempData.
TEST_F(SaveHandlerTest, IdHoldersChooseSystemDataOrTheirGroup) {
    SaveHandler::Initialize();
    SQLIdHolder system, temp;
    system.ID = temp.ID = "shown";
    system.IsSystemData = true;
    temp.GroupID = 4;
    EXPECT_EQ(ErrorOf([&] { (void)SaveHandler::GetValue<bool>(temp, false); }), "并未加载临时数据");
    SaveHandler::LoadTempData(2);
    SaveHandler::SetValue<bool>(system, true);
    SaveHandler::SetValue<int32_t>(temp, 3, true);
    EXPECT_EQ(SaveHandler::GetValue<bool>(system, false), true);
    EXPECT_EQ(SaveHandler::GetValue<int32_t>(temp, 0), 3);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("shown", 0, 4), 3);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("shown", -1, 0), -1);
    SaveHandler::ApplyChangesToDatabase();
    Restart();
    SaveHandler::LoadTempData(2);
    EXPECT_EQ(SaveHandler::GetValue<bool>(system, false), true);
    EXPECT_EQ(SaveHandler::GetValue<int32_t>(temp, 0), 3);
}

TEST_F(SaveHandlerTest, DeleteAllTempDataTableRemovesEverySlot) {
    SaveHandler::Initialize();
    // Loading the next slot replaces the current one, so slot 7 is loaded at the end while 1 and 2
    // exist on disk alone. Deletion therefore has to reach slots that are not in memory.
    for (int slot : {1, 2, 7}) {
        SaveHandler::LoadTempData(slot);
        SaveHandler::SetTempData<int32_t>("x", slot, 0, true);
    }
    SaveHandler::DeleteAllTempDataTable();
    auto disk = OnDisk();
    EXPECT_EQ(disk.size(), 1u);
    EXPECT_TRUE(disk.count("sys"));
    // The fallback holds a 0, so an empty result must be the stored list of slots and not a
    // missing key.
    EXPECT_TRUE(SaveHandler::GetSystemData<std::set<int32_t>>("ExistSlots", {0}).empty());
}

TEST_F(SaveHandlerTest, SwitchingSlotsWritesThePendingChangesOfTheOldOne) {
    SaveHandler::Initialize();
    SaveHandler::LoadTempData(1);
    SaveHandler::SetTempData<int32_t>("progress", 4);
    // There is no explicit flush in this test; loading another slot has to save the pending value
    // of slot 1 before replacing it.
    SaveHandler::LoadTempData(2);
    Restart();
    SaveHandler::LoadTempData(1);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("progress", 0), 4);
}

TEST_F(SaveHandlerTest, OneFlushWritesSystemDataAndTheSlotInOneGeneration) {
    SaveHandler::Initialize();
    SaveHandler::LoadTempData(1);
    SaveHandler::SetSystemData<int32_t>("gen", 1);
    SaveHandler::SetTempData<int32_t>("gen", 1);
    // Counted from after the slot is loaded, so writes made by loading do not enter the
    // difference.
    auto files = SyncCounters::FileSyncs(), folders = SyncCounters::FolderSyncs();
    SaveHandler::ApplyChangesToDatabase();
    // One file sync for two changed entries means they went out together. Two separate writes
    // could be cut off in between and leave system data and slot from different moments.
    EXPECT_EQ(SyncCounters::FileSyncs() - files, 1u);
    EXPECT_EQ(SyncCounters::FolderSyncs() - folders, 1u);
    Restart();
    SaveHandler::LoadTempData(1);
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("gen", 0), 1);
    EXPECT_EQ(SaveHandler::GetTempData<int32_t>("gen", 0), 1);
}

TEST_F(SaveHandlerTest, AFailedWriteKeepsTheChangesForTheNextFlush) {
    Start(true, Settings("save.dat", std::nullopt, dir / "sub"));
    // A plain file now occupies the path of the save folder, so the folder cannot be created and
    // the write must fail.
    std::ofstream(dir / "sub") << "a file where the folder should be";
    // The failure is logged and not thrown; an exception here would end the test.
    SaveHandler::SetSystemData<int32_t>("KC", 9, true);
    EXPECT_TRUE(world->Log().Contains("save file not written", platform::LogLevel::Error));
    std::filesystem::remove(dir / "sub");
    // With the obstacle gone, the flush must still regard "KC" as unsaved although the immediate
    // write was already attempted. Marking it as written before the write succeeds would lose the
    // 9.
    SaveHandler::ApplyChangesToDatabase();
    Restart(Settings("save.dat", std::nullopt, dir / "sub"));
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>("KC", 0), 9);
}

TEST_F(SaveHandlerTest, ClearingTheSlotPropertyWritesTheSlotAndUnloadsIt) {
    SaveHandler::Initialize();
    // Setting the property loads the slot just as LoadTempData does, which is why the write that
    // follows is accepted.
    SaveHandler::SetCurrentTempSlotId(6);
    SaveHandler::SetTempData<int32_t>("k", 1);
    // An empty optional stands for "no slot". The entry is expected on disk right after this, with
    // no flush called.
    SaveHandler::SetCurrentTempSlotId(std::nullopt);
    EXPECT_FALSE(SaveHandler::CurrentTempSlotId());
    EXPECT_TRUE(OnDisk().count("data_6"));
}

}  // namespace
