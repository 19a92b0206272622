// The registry on Linux: an SQLite database with the platform's four roots, key paths created on
// open, case-insensitive key and value names, typed values, and the platform's error numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zintra {

namespace reg {
// The platform's error numbers: applets see them.
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t kInvalidHandle = 6;   // ERROR_INVALID_HANDLE
inline constexpr std::int32_t kMoreData = 234;      // ERROR_MORE_DATA
inline constexpr std::int32_t kStoreFailed = 1016;  // ERROR_REGISTRY_IO_FAILED

inline constexpr std::int32_t kTypeString = 1;  // REG_SZ
inline constexpr std::int32_t kTypeDword = 4;   // REG_DWORD

inline constexpr std::uint32_t kClassesRoot = 0x80000000;
inline constexpr std::uint32_t kCurrentUser = 0x80000001;
inline constexpr std::uint32_t kLocalMachine = 0x80000002;
inline constexpr std::uint32_t kUsers = 0x80000003;
}  // namespace reg

using RegistryKeyId = std::int64_t;  // 0 is no key

class RegistryStore {
  public:
    // Opens (creating when missing) the database at path; its folder must exist, unless path is
    // configPath(). A store that cannot be opened still exists and fails every call with
    // reg::kStoreFailed or a null key.
    explicit RegistryStore(const std::string& path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Opens the key at path below root, creating every missing part in one transaction. Path
    // parts are separated by backslashes. 0 when root is not one of the four or the store fails.
    RegistryKeyId createKey(std::uint32_t root, std::u16string_view path);

    std::int32_t setValue(RegistryKeyId key, std::u16string_view name, std::int32_t type,
                          std::span<const std::uint8_t> data);
    // Reads a value of at most bufferBytes bytes into out; a larger one gives reg::kMoreData.
    std::int32_t queryValue(RegistryKeyId key, std::u16string_view name, std::size_t bufferBytes,
                            std::vector<std::uint8_t>& out, std::int32_t* type = nullptr);

    // ZINTRA_REGISTRY, else configPath().
    static std::string defaultPath();
    // $XDG_CONFIG_HOME/zintra/registry.sqlite3 (~/.config when unset): the one location whose
    // missing folders the store creates.
    static std::string configPath();

  private:
    bool execute(const char* sql);
    RegistryKeyId findOrCreateChild(RegistryKeyId parent, std::u16string_view name);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

// Case folding for key and value names, the same for every character of UTF-16.
std::u16string foldRegistryName(std::u16string_view name);

}  // namespace zintra
