// CRegistryKey: opens one registry key (creating it when missing) and reads or writes one int or
// string value under it. Each object belongs to one short operation on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry_store.h"

namespace zintra {

class CRegistryKey {
  public:
    // A string read fits 100 characters with the terminator: 200 bytes.
    static constexpr std::size_t kStringBufferBytes = 200;

    CRegistryKey() = default;
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens path below root in store, creating every missing part. When that fails the key
    // stays closed and every later call returns the error of a null key. The store must outlive
    // the open key.
    void Open(RegistryStore& store, std::uint32_t root, std::u16string_view path);
    void Close();
    bool isOpen() const { return m_key != 0; }

    // Each returns the platform's error number, 0 on success. The empty name is the key's
    // default value.
    std::int32_t SetInt(std::u16string_view name, std::int32_t value);
    std::int32_t SetString(std::u16string_view name, std::u16string_view text);
    // Any value of at most 4 bytes reads as an int (zero-extended); out is unchanged on failure.
    std::int32_t GetInt(std::u16string_view name, std::int32_t& out);
    // Copies the text up to its terminator, or up to the end of the 200-byte buffer when it has
    // none; out is unchanged on failure.
    std::int32_t GetString(std::u16string_view name, std::u16string& out);

  private:
    RegistryStore* m_store = nullptr;
    RegistryKeyId m_key = 0;
};

}  // namespace zintra
