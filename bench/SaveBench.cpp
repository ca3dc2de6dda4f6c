// The save store's hot paths on a real folder: the flush of a 200-key profile (with its
// fsyncs counted), the load of that profile, and one int read and write. Baseline: a
// JSON dump of a 200-entry text map, the least a flush must do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/GenerationFile.h"
#include "platform/storage/SaveFile.h"
#include "save/SaveHandler.h"

using namespace pelomir;
namespace fs = std::filesystem;

namespace {

constexpr int KEYS = 200;

struct Store {
    fs::path dir;
    std::unique_ptr<platform::Context> context;
    std::optional<platform::ContextScope> scope;

    explicit Store(fs::path root = fs::temp_directory_path()) {
        platform::SetLogLevel(platform::LogLevel::Warn);
        dir = root / ("pelomir-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        Open();
        for (int i = 0; i < KEYS; ++i) SaveHandler::SetSystemData<int32_t>("key_" + std::to_string(i), i);
        SaveHandler::ApplyChangesToDatabase();
    }
    void Open() {
        scope.reset();
        context = std::make_unique<platform::Context>();
        scope.emplace(*context);
        platform::storage::DataFolder::Set(dir);
        SaveHandler::Initialize();
    }
    ~Store() {
        scope.reset();
        context.reset();
        fs::remove_all(dir);
    }
};

void BM_Baseline_JsonDump200(benchmark::State& state) {
    std::map<std::string, std::string> m;
    for (int i = 0; i < KEYS; ++i) m["key_" + std::to_string(i)] = "q8Yl4vNUcIZ2Mfh0HVu0Cw==";
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [k, v] : m) j[k] = v;
        benchmark::DoNotOptimize(j.dump());
    }
}
BENCHMARK(BM_Baseline_JsonDump200);

// Arg 0: the temp folder on disk (fsync waits for the device; the CPU figure includes
// the kernel's share of write, rename and fsync). Arg 1: a RAM folder, where fsync is
// free, to show the store's own CPU cost.
void BM_Flush200(benchmark::State& state) {
    const bool ram = state.range(0) == 1 && fs::is_directory("/dev/shm");
    Store store(ram ? fs::path("/dev/shm") : fs::temp_directory_path());
    int32_t n = 0;
    auto files = platform::storage::SyncCounters::FileSyncs();
    auto folders = platform::storage::SyncCounters::FolderSyncs();
    for (auto _ : state) {
        // One changed value, so every flush has a generation to write.
        SaveHandler::SetSystemData<int32_t>("key_7", ++n);
        SaveHandler::ApplyChangesToDatabase();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["file_fsyncs"] = static_cast<double>(platform::storage::SyncCounters::FileSyncs() - files) / iters;
    state.counters["folder_fsyncs"] = static_cast<double>(platform::storage::SyncCounters::FolderSyncs() - folders) / iters;
    state.counters["bytes"] = static_cast<double>(fs::file_size(SaveHandler::FilePath()));
}
BENCHMARK(BM_Flush200)->Arg(0)->Arg(1);

void BM_Load200(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        store.Open();
        benchmark::DoNotOptimize(SaveHandler::IsSystemDataLoaded());
    }
}
BENCHMARK(BM_Load200);

void BM_GetSystemDataInt(benchmark::State& state) {
    Store store;
    for (auto _ : state) benchmark::DoNotOptimize(SaveHandler::GetSystemData<int32_t>("key_42", 0));
}
BENCHMARK(BM_GetSystemDataInt);

void BM_SetSystemDataInt(benchmark::State& state) {
    Store store;
    int32_t n = 0;
    for (auto _ : state) SaveHandler::SetSystemData<int32_t>("key_42", ++n & 1);
}
BENCHMARK(BM_SetSystemDataInt);

void BM_Part_Kdf(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::storage::FileKeys::Derive("pelomir", std::vector<uint8_t>(16, 1)));
}
BENCHMARK(BM_Part_Kdf);

void BM_Part_EncodeContainer7k(benchmark::State& state) {
    auto keys = platform::storage::FileKeys::Derive("pelomir", std::vector<uint8_t>(16, 1));
    platform::storage::Entries e{{"sys", std::string(7300, 'a')}};
    for (auto _ : state) benchmark::DoNotOptimize(platform::storage::EncodeContainer(e, keys));
}
BENCHMARK(BM_Part_EncodeContainer7k);

}  // namespace

BENCHMARK_MAIN();
