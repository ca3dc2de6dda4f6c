// The save file on a real disk: generations, damage kept aside, the backup taken.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/storage/SaveFile.h"
#include "support/TempDir.h"

using namespace pelomir::platform::storage;
namespace fs = std::filesystem;
using pelomir::testing::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here; tests that care about the difference ask fs::exists.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces the whole content. The temporary stream closes when the statement ends, so the bytes
// can be read back on the next line.
void WriteBytes(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Every file in the folder whose name starts with `prefix`.
std::vector<fs::path> Files(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets its own folder. `dir` must stay declared before `path`, whose initializer uses
// it.
struct SaveFileTest : ::testing::Test {
    TempDir dir;
    fs::path path = dir / "save.dat";

    // Writes two generations: "gen" 1 ends up in .bak, "gen" 2 in the file.
    void WriteTwoGenerations() {
        SaveFile f(path, "pw");
        f.Open();
        // A failed ASSERT leaves just this helper; the calling test carries on with whatever was
        // written.
        ASSERT_TRUE(f.Save("gen", "1").ok());
        ASSERT_TRUE(f.Save("gen", "2").ok());
    }
};

TEST_F(SaveFileTest, FirstStartIsEmptyAndTheFirstWriteCreatesTheFile) {
    SaveFile f(path, "pw");
    OpenReport r = f.Open();
    EXPECT_EQ(r.used, Generation::None);
    EXPECT_TRUE(r.problems.empty());
    // The key is absent, so Load returns the fallback. Neither Open nor Load may create the file,
    // which the next check confirms.
    EXPECT_EQ(f.Load("sys", "{}"), "{}");
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(f.Save("sys", R"({"KC":"x"})").ok());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(f.Path().string() + ".bak"));  // no previous generation yet

    SaveFile again(path, "pw");
    EXPECT_EQ(again.Open().used, Generation::Current);
    EXPECT_EQ(again.Load("sys"), R"({"KC":"x"})");
}

TEST_F(SaveFileTest, EachCommitIsOneGenerationAndThePreviousBecomesTheBackup) {
    WriteTwoGenerations();
    auto bak = path.string() + ".bak";
    auto current = DecodeContainer(ReadBytes(path), "pw");
    auto previous = DecodeContainer(ReadBytes(bak), "pw");
    ASSERT_TRUE(current.ok() && previous.ok());
    EXPECT_EQ(current->at("gen"), "2");
    EXPECT_EQ(previous->at("gen"), "1");
    // Same salt for the life of the file, fresh IV per write.
    std::string a = ReadBytes(path), b = ReadBytes(bak);
    // By these offsets the salt fills bytes 12 to 27 and the IV bytes 28 to 43. Both files come
    // from one SaveFile object, so the salts must match although the content differs.
    EXPECT_EQ(a.substr(12, 16), b.substr(12, 16));
    EXPECT_NE(a.substr(28, 16), b.substr(28, 16));
}

TEST_F(SaveFileTest, StagedChangesReachTheDiskTogetherAndOnlyWhenSomethingChanged) {
    SaveFile f(path, "pw");
    f.Open();
    f.Put("sys", "a");
    f.Put("data_3", "b");
    // The sync counters are running totals, so the test takes their values now and compares
    // differences. Two staged keys must cost one file sync and one folder sync together.
    auto files = SyncCounters::FileSyncs(), folders = SyncCounters::FolderSyncs();
    ASSERT_TRUE(f.Commit().ok());
    EXPECT_EQ(SyncCounters::FileSyncs() - files, 1u);
    EXPECT_EQ(SyncCounters::FolderSyncs() - folders, 1u);
    auto onDisk = DecodeContainer(ReadBytes(path), "pw").value();
    EXPECT_EQ(onDisk, (Entries{{"data_3", "b"}, {"sys", "a"}}));

    EXPECT_FALSE(f.Put("sys", "a"));  // same text: nothing staged
    ASSERT_TRUE(f.Commit().ok());
    // The difference is still 1 from the first commit: a commit with nothing staged succeeds
    // without touching the disk.
    EXPECT_EQ(SyncCounters::FileSyncs() - files, 1u);

    // DeleteKey needs no separate Commit; the file read back on the next line already lacks the
    // key.
    ASSERT_TRUE(f.DeleteKey("data_3").ok());
    EXPECT_EQ(DecodeContainer(ReadBytes(path), "pw").value(), (Entries{{"sys", "a"}}));
}

TEST_F(SaveFileTest, WritingBeforeOpeningIsRefused) {
    WriteTwoGenerations();
    SaveFile f(path, "pw");
    f.Put("gen", "3");
    // The object has not read the existing generations, so a commit now would replace them with
    // just the staged key. It must fail and leave "2" in the file.
    EXPECT_FALSE(f.Commit().ok());
    EXPECT_EQ(DecodeContainer(ReadBytes(path), "pw").value().at("gen"), "2");
}

TEST_F(SaveFileTest, DamagedFileIsKeptAsideAndTheBackupLoads) {
    // The lambda writes both generations first and then captures the healthy bytes of generation
    // "2", from which the damaged variants are cut.
    const std::string good = [&] {
        WriteTwoGenerations();
        return ReadBytes(path);
    }();
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x20;
    const Damage cases[] = {
        {"truncated", good.substr(0, good.size() - 7)},
        {"flipped byte", flipped},
        {"empty", ""},
        {"garbage", std::string(300, '\x5a')},
        {"other password", [&] {
             // This is a well-formed file under a different password. Opened with "pw" it must
             // take the same path as real damage: kept aside, backup loaded.
             SaveFile other(dir / "other.dat", "not-pw");
             other.Open();
             (void)other.Save("gen", "9");
             return ReadBytes(dir / "other.dat");
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        // Files kept aside by earlier cases stay in the folder, so the count is compared with its
        // value before this case: the first goes from 0 to 1, the fifth from 4 to 5.
        auto asideBefore = Files(dir.Path(), "save.dat.damaged-").size();
        SaveFile f(path, "pw");
        OpenReport r = f.Open();
        EXPECT_EQ(r.used, Generation::Backup);
        EXPECT_EQ(f.Load("gen"), "1");
        ASSERT_EQ(r.keptAside.size(), 1u);
        EXPECT_EQ(ReadBytes(r.keptAside[0]), c.bytes);  // kept as it was, not deleted
        EXPECT_EQ(Files(dir.Path(), "save.dat.damaged-").size(), asideBefore + 1);
        // The damaged file was moved, not copied, so its old place is free for the next write.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(r.problems.size(), 1u);

        // The next write makes a new file and leaves the good backup where it is.
        ASSERT_TRUE(f.Save("gen", "3").ok());
        // The following case depends on this too: it damages the current file again and expects
        // the backup to load "1" once more.
        EXPECT_EQ(DecodeContainer(ReadBytes(path.string() + ".bak"), "pw").value().at("gen"), "1");
        fs::remove(path);
    }
}

// Things at the save file's place that are no save file at all: each is moved aside
// unread (a FIFO would block the open, 8 GiB would exhaust memory), the backup loads.
TEST_F(SaveFileTest, AnythingButAFileOfAProfilesSizeIsMovedAsideUnread) {
    // `make` puts the odd thing at the save path; `kept` is the file type that must turn up at the
    // place it was moved to.
    struct Odd {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type kept;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, fs::file_type::directory},
        {"8 GiB", [](const fs::path& p) {
             WriteBytes(p, "x");
             fs::resize_file(p, 8ull << 30);  // sparse: no disk space taken
         }, fs::file_type::regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTwoGenerations();
        // The place has to be free, since mkfifo fails on an existing path. Generation "1" stays
        // in .bak and is what Open should fall back to.
        fs::remove(path);
        c.make(path);
        SaveFile f(path, "pw");
        OpenReport r = f.Open();
        EXPECT_EQ(r.used, Generation::Backup);
        EXPECT_EQ(f.Load("gen"), "1");
        ASSERT_EQ(r.keptAside.size(), 1u);
        // Looking at the type reads only the directory entry's metadata, so the check neither
        // blocks on the FIFO nor reads 8 GiB.
        EXPECT_EQ(fs::symlink_status(r.keptAside[0]).type(), c.kept);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(f.Save("gen", "3").ok());  // and the game goes on saving
        // The folder case has "inside" in it, and plain fs::remove refuses a folder that is not
        // empty. Clearing all three paths lets the next case start afresh.
        fs::remove_all(r.keptAside[0]);
        fs::remove(path);
        fs::remove(path.string() + ".bak");
    }
}

// A write that fails at any step leaves the generations as they were and no temp file.
TEST_F(SaveFileTest, AFailedWriteLeavesNoTempFile) {
    WriteTwoGenerations();
    SaveFile f(path, "pw");
    ASSERT_EQ(f.Open().used, Generation::Current);
    const std::string before = ReadBytes(path);

    // The file cannot grow: the write itself fails half-way.
    struct sigaction ignore{}, old{};
    // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that Save can report.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // Only the soft limit drops, so the saved value can be restored without extra rights. 16 bytes
    // is less than the container's 48-byte header, so no complete file can be written.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked after both settings are restored, because the limit applies
    // to any file the process writes, including redirected test output.
    auto written = f.Save("gen", std::string(4096, 'z'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    EXPECT_EQ(ReadBytes(path), before);

    // The last rename fails: a folder stands where the file goes.
    fs::remove(path);
    fs::create_directories(path / "inside");
    EXPECT_FALSE(f.Save("gen", "5").ok());
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(SaveFileTest, BothGenerationsDamagedStartsEmptyAndKeepsBoth) {
    WriteTwoGenerations();
    WriteBytes(path, "junk");
    WriteBytes(path.string() + ".bak", "more junk");
    SaveFile f(path, "pw");
    OpenReport r = f.Open();
    EXPECT_EQ(r.used, Generation::None);
    EXPECT_TRUE(f.All().empty());
    // The order matters to the checks below: the current file comes first, the backup second.
    ASSERT_EQ(r.keptAside.size(), 2u);
    EXPECT_EQ(ReadBytes(r.keptAside[0]), "junk");
    EXPECT_EQ(ReadBytes(r.keptAside[1]), "more junk");
    // The prefix also matches the current, .bak and .tmp names, so a count of 2 means that the two
    // files kept aside are all that is left.
    EXPECT_EQ(Files(dir.Path(), "save.dat").size(), 2u);
}

TEST_F(SaveFileTest, ACrashBetweenTheTwoRenamesLeavesTheBackup) {
    WriteTwoGenerations();
    // The rename replaces generation "1", so .bak now holds "2" and no current file exists.
    // Loading "2" therefore loses nothing that was committed.
    fs::rename(path, path.string() + ".bak");  // as if killed after current -> .bak
    WriteBytes(path.string() + ".tmp", "half a generation");
    SaveFile f(path, "pw");
    OpenReport r = f.Open();
    EXPECT_EQ(r.used, Generation::Backup);
    EXPECT_EQ(f.Load("gen"), "2");
    // A missing current file is not damage, so nothing is kept aside, and the half-written .tmp is
    // not taken for a generation.
    EXPECT_TRUE(r.keptAside.empty());
}

TEST_F(SaveFileTest, DeleteFileRemovesBothGenerations) {
    WriteTwoGenerations();
    SaveFile f(path, "pw");
    f.Open();
    ASSERT_TRUE(f.DeleteFile().ok());
    EXPECT_TRUE(f.All().empty());
    // The check covers any file starting with the save name, so a forgotten .bak, which could
    // bring the deleted profile back at the next Open, would show.
    EXPECT_TRUE(Files(dir.Path(), "save.dat").empty());
}

TEST(SaveContainer, RefusesEveryKindOfBadInputWithAReason) {
    Entries e{{"a", "1"}, {"sys", R"({"KC":"abc"})"}};
    // The fixed salt serves for encoding; decoding is given only the password, so it has to take
    // the salt from the header.
    auto keys = FileKeys::Derive("pw", std::vector<uint8_t>(16, 1));
    std::string good = EncodeContainer(e, keys);
    ASSERT_EQ(DecodeContainer(good, "pw").value(), e);

    std::string version = good;
    // Byte 8 is the low byte of the version field, and the refusal has to name the number found
    // there.
    version[8] = 2;
    std::string length = good;
    // Flipping the lowest bit shifts the stated length by one, so it no longer agrees with the
    // bytes that follow the header.
    length[44] ^= 1;
    // Each input is paired with text its error must contain. Forty bytes cannot hold the 48-byte
    // header; one byte cut off or added contradicts the stated length, which is reported before
    // the MAC is considered.
    const std::pair<std::string, const char*> bad[] = {
        {"", "too short"},
        {good.substr(0, 40), "too short"},
        {"XXXXXXXX" + good.substr(8), "bad magic"},
        {version, "version 2"},
        {length, "length"},
        {good.substr(0, good.size() - 1), "length"},
        {good + "x", "length"},
    };
    for (const auto& [bytes, reason] : bad) {
        auto r = DecodeContainer(bytes, "pw");
        ASSERT_FALSE(r.ok()) << reason;
        EXPECT_NE(r.error().find(reason), std::string::npos) << r.error();
    }
    // Any flipped byte past the header is caught by the MAC before decryption.
    for (size_t i = 48; i < good.size(); i += 7) {
        // Every round damages a fresh copy, so exactly one bit is wrong. Steps of 7 sample offsets
        // 48, 55, 62 and so on.
        std::string d = good;
        d[i] ^= 0x01;
        auto r = DecodeContainer(d, "pw");
        ASSERT_FALSE(r.ok()) << i;
        EXPECT_NE(r.error().find("integrity"), std::string::npos) << r.error();
    }
    // A wrong password gives the same integrity error as damage, so callers cannot tell the two
    // apart by this message.
    EXPECT_NE(DecodeContainer(good, "other").error().find("integrity"), std::string::npos);
}

TEST(SaveContainer, PayloadDecoderRefusesMalformedRecords) {
    // Empty keys and values and raw bytes must survive the round trip. The explicit length 2 is
    // needed because the literal starts with a NUL, which would otherwise end it.
    Entries e{{"", ""}, {"k", std::string("\0\xff", 2)}};
    ASSERT_EQ(DecodePayload(EncodePayload(e)).value(), e);
    std::string dup = EncodePayload({{"k", "v"}});
    // Raising the count from 1 to 2 and repeating what follows the 4-byte count gives two
    // well-formed records with the same key "k", so the duplicate is the sole reason to refuse.
    dup[0] = 2;
    dup += dup.substr(4);
    const std::string bad[] = {
        "",
        std::string("\x01\x00\x00\x00", 4),                      // one entry, no bytes
        std::string("\xff\xff\xff\xff", 4) + std::string(8, 0),  // absurd count
        std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8),      // key longer than the rest
        EncodePayload(e) + "x",
        dup,
    };
    for (const auto& b : bad) EXPECT_FALSE(DecodePayload(b).ok()) << b.size();
}

}  // namespace
