#pragma once
// A save store on a real folder; Restart() throws the process state away (a new
// Context) and loads again from disk, as a new run of the game would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/device/DeviceInfo.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SaveFile.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

class SaveFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::optional<TestWorld> world;

    SaveFixture() { Start(false); }

    void Start(bool initialize = true, SaveSettings settings = {}) {
        world.reset();
        world.emplace();
        platform::storage::DataFolder::Set(dir.Path());
        SaveHandler::Configure(std::move(settings));
        if (initialize) SaveHandler::Initialize();
    }
    void Restart(SaveSettings settings = {}) { Start(true, std::move(settings)); }
    static SaveSettings Settings(std::string fileName, std::optional<std::string> password = std::nullopt,
                                 std::filesystem::path folder = {}) {
        SaveSettings s;
        s.folder = std::move(folder);
        s.fileName = std::move(fileName);
        s.filePassword = std::move(password);
        return s;
    }

    std::filesystem::path File() const { return dir / "save.dat"; }
    static std::string Bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The entries on disk, read with the default password.
    platform::storage::Entries OnDisk() const {
        return platform::storage::DecodeContainer(Bytes(File()), "pelomir").value();
    }
    size_t FilesNamed(const std::string& prefix) const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            n += e.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace pelomir::testing
