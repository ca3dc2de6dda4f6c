/*
 * Keeps one data folder per Context: the first Get stores the default unless Set came earlier, and
 * a later Set replaces the stored path for the calls that follow.
 */
#include "platform/storage/DataFolder.h"

#include <optional>

#include "platform/core/Context.h"
#include "platform/device/DeviceInfo.h"

namespace pelomir::platform::storage {
namespace {
struct DataFolderState {
    std::optional<std::filesystem::path> folder;
};
}  // namespace

std::filesystem::path DataFolder::Get() {
    auto& s = Context::Current().Service<DataFolderState>();
    if (!s.folder) s.folder = DefaultDataDir();
    return *s.folder;
}

void DataFolder::Set(std::filesystem::path folder) { Context::Current().Service<DataFolderState>().folder = std::move(folder); }

}  // namespace pelomir::platform::storage
