#pragma once
// The game's only persistent store: system data (one map, loaded at start-up) and
// temporary data (numbered slots of groups), each value JSON-encoded and encrypted on
// its own, all kept in one encrypted save file. Static interface; the state lives in
// the current Context and is main-thread state (debug builds assert it).
//
// The typed Get/Set templates are instantiated in SaveHandler.cpp for the value types
// the game stores (see the extern declarations below). A module storing a record of
// its own includes save/SaveValue.h, which has the definitions and the JSON rules.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rx/Observable.h"

namespace pelomir {

// Date-times are stored as ISO 8601 UTC texts with milliseconds.
using SaveDateTime = std::chrono::sys_time<std::chrono::milliseconds>;

struct SaveSettings {
    // Empty: the run's data folder (storage::DataFolder).
    std::filesystem::path folder;
    std::string fileName = "save.dat";
    // The whole-file password. Unset: the product name the device reports, which is what
    // every earlier build used, so existing files stay readable.
    std::optional<std::string> filePassword;
};

class SaveHandler {
public:
    static constexpr int KEY_SIZE = 256;
    static constexpr const char* SYS_DATA_FILE_NAME = "sys";
    static constexpr const char* TEMP_DATA_FILE_NAME = "data";
    static constexpr const char* EXIST_TEMP_SLOT_TITLE = "ExistSlots";

    // Before Initialize(); later calls change nothing already loaded.
    static void Configure(SaveSettings settings);
    static const SaveSettings& Settings();

    static void Initialize();
    static bool IsSystemDataLoaded();
    // Fires once when system data is loaded, then completes; later subscribers still
    // receive that one value.
    static platform::rx::Observable<platform::rx::Unit> OnSystemDataLoad();

    template <class T>
    static T GetSystemData(std::string_view ID, const T& defaultValue);
    template <class T>
    static void SetSystemData(std::string_view ID, const T& value, bool SaveImmediately = false);

    static void LoadTempData(int32_t SlotId);
    static std::optional<int32_t> CurrentTempSlotId();
    // A value loads that slot; nullopt writes the loaded slot's pending changes and
    // unloads it. (Re-pointing the loaded map at another slot's key would overwrite it.)
    static void SetCurrentTempSlotId(std::optional<int32_t> SlotId);

    template <class T>
    static T GetTempData(std::string_view ID, const T& defaultValue, int32_t GroupId = 0);
    template <class T>
    static void SetTempData(std::string_view ID, const T& value, int32_t GroupID = 0, bool SaveImmediately = false);

    // Through an identifier record (the node engine's SQLIdHolder: ID, IsSystemData,
    // GroupID): system data when IsSystemData, else the loaded slot's group GroupID.
    template <class T, class Id>
    static T GetValue(const Id& id, const T& defaultValue) {
        return id.IsSystemData ? GetSystemData<T>(id.ID, defaultValue) : GetTempData<T>(id.ID, defaultValue, id.GroupID);
    }
    template <class T, class Id>
    static void SetValue(const Id& id, const T& value, bool SaveImmediately = false) {
        if (id.IsSystemData) {
            SetSystemData<T>(id.ID, value, SaveImmediately);
        } else {
            SetTempData<T>(id.ID, value, id.GroupID, SaveImmediately);
        }
    }

    // Writes system data and the loaded slot in one generation of the file. The node
    // engine calls it when a node completes; settings and the park after their changes.
    static void ApplyChangesToDatabase();

    static void DeleteTempDataGroup(int32_t GroupId = 0);
    static void DeleteTempDataTable(int32_t slotID = 0);
    static void DeleteAllTempDataTable();

    static std::string GetMd5Str(std::string_view text);
    static std::string EncryptString(std::string_view plainText, std::string_view passPhrase);
    // Throws pelomir::Error when the text is not a value encrypted under passPhrase here.
    static std::string DecryptString(std::string_view cipherText, std::string_view passPhrase);

    // The JSON-text layer under the typed templates: nullopt when absent; decryption
    // failures throw pelomir::Error naming the key.
    static std::optional<std::string> GetSystemJson(std::string_view ID);
    static void SetSystemJson(std::string_view ID, const std::string& json, bool SaveImmediately);
    static std::optional<std::string> GetTempJson(std::string_view ID, int32_t GroupId);
    static void SetTempJson(std::string_view ID, const std::string& json, int32_t GroupID, bool SaveImmediately);
    // The keys of system data, in order (profile export).
    static std::vector<std::string> SystemDataKeys();

    // The save file's path for this run (after Initialize()).
    static std::filesystem::path FilePath();
};

// The misuse messages of the store, exactly as shown to developers.
inline constexpr const char* SAVE_ERR_SYSTEM_NOT_LOADED = "未加载系统数据";
inline constexpr const char* SAVE_ERR_TEMP_NOT_LOADED = "并未加载临时数据";
inline constexpr const char* SAVE_ERR_TEMP_GROUP_NOT_LOADED = "并未加载临时数据的SQL";

#define PELOMIR_SAVE_VALUE_TYPES(X)                                                                \
    X(int32_t) X(int64_t) X(bool) X(float) X(double) X(std::string) X(SaveDateTime)                \
    X(std::vector<int32_t>) X(std::vector<bool>) X(std::vector<std::vector<int32_t>>) X(std::set<int32_t>)

#define PELOMIR_SAVE_EXTERN(T)                                                                              \
    extern template T SaveHandler::GetSystemData<T>(std::string_view, const T&);                           \
    extern template void SaveHandler::SetSystemData<T>(std::string_view, const T&, bool);                  \
    extern template T SaveHandler::GetTempData<T>(std::string_view, const T&, int32_t);                    \
    extern template void SaveHandler::SetTempData<T>(std::string_view, const T&, int32_t, bool);
PELOMIR_SAVE_VALUE_TYPES(PELOMIR_SAVE_EXTERN)
#undef PELOMIR_SAVE_EXTERN

}  // namespace pelomir
