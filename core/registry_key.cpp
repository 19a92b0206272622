// CRegistryKey over a registry store.
#include "core/registry_key.h"

#include <array>
#include <vector>

#include "core/applet_format.h"
#include "platform/code_page.h"

namespace zintra {

CRegistryKey::~CRegistryKey() {
    Close();
}

// The store pointer is kept whatever createKey returns, so later calls reach the store with that
// id. When creation fails, the id is 0 and isOpen reports false.
void CRegistryKey::Open(RegistryStore& store, std::uint32_t root, std::u16string_view path) {
    m_store = &store;
    m_key = store.createKey(root, path);
}

// Only the id is cleared. The store pointer stays, so Set and Get calls after Close still reach
// the store, passing key 0.
void CRegistryKey::Close() {
    m_key = 0;
}

std::int32_t CRegistryKey::SetInt(std::u16string_view name, std::int32_t value) {
    if (!m_store) return reg::kInvalidHandle;  // never opened: a null key
    // The int travels as a 4-byte little-endian DWORD through its unsigned bit pattern. For
    // example, -1 is stored as FF FF FF FF.
    std::array<std::uint8_t, 4> bytes{};
    writeU32LE(bytes.data(), static_cast<std::uint32_t>(value));
    return m_store->setValue(m_key, name, reg::kTypeDword, bytes);
}

std::int32_t CRegistryKey::SetString(std::u16string_view name, std::u16string_view text) {
    if (!m_store) return reg::kInvalidHandle;  // never opened: a null key
    std::string bytes = encodeUtf16Le(text);
    // The stored bytes carry the UTF-16 terminator. For example, "ab" is written as 6 bytes: 61 00
    // 62 00 00 00.
    bytes.append(2, '\0');
    return m_store->setValue(
        m_key, name, reg::kTypeString,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::int32_t CRegistryKey::GetInt(std::u16string_view name, std::int32_t& out) {
    if (!m_store) return reg::kInvalidHandle;  // never opened: a null key
    std::vector<std::uint8_t> data;
    const std::int32_t result = m_store->queryValue(m_key, name, 4, data);
    if (result != reg::kSuccess) return result;
    // The zero-filled array makes a shorter value read zero-extended. For example, the 2 bytes 34
    // 12 give 0x1234.
    std::array<std::uint8_t, 4> bytes{};
    std::copy(data.begin(), data.end(), bytes.begin());
    out = static_cast<std::int32_t>(readU32LE(bytes.data()));
    return result;
}

std::int32_t CRegistryKey::GetString(std::u16string_view name, std::u16string& out) {
    if (!m_store) return reg::kInvalidHandle;  // never opened: a null key
    std::vector<std::uint8_t> data;
    const std::int32_t result = m_store->queryValue(m_key, name, kStringBufferBytes, data);
    if (result != reg::kSuccess) return result;
    std::u16string text = decodeUtf16Le(data);
    // Text after the first NUL is dropped. Data without one keeps every decoded character.
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    out = std::move(text);
    return result;
}

}  // namespace zintra
