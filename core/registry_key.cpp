// CRegistryKey over the process's registry store.
#include "core/registry_key.h"

#include <array>
#include <vector>

#include "core/applet_format.h"
#include "platform/code_page.h"

namespace zintra {

CRegistryKey::~CRegistryKey() {
    Close();
}

void CRegistryKey::Open(std::uint32_t root, std::u16string_view path) {
    m_key = registryStore().createKey(root, path);
}

void CRegistryKey::Close() {
    m_key = 0;
}

std::int32_t CRegistryKey::SetInt(std::u16string_view name, std::int32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    writeU32LE(bytes.data(), static_cast<std::uint32_t>(value));
    return registryStore().setValue(m_key, name, reg::kTypeDword, bytes);
}

std::int32_t CRegistryKey::SetString(std::u16string_view name, std::u16string_view text) {
    std::string bytes = encodeUtf16Le(text);
    bytes.append(2, '\0');
    return registryStore().setValue(
        m_key, name, reg::kTypeString,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::int32_t CRegistryKey::GetInt(std::u16string_view name, std::int32_t& out) {
    std::vector<std::uint8_t> data;
    const std::int32_t result = registryStore().queryValue(m_key, name, 4, data);
    if (result != reg::kSuccess) return result;
    std::array<std::uint8_t, 4> bytes{};
    std::copy(data.begin(), data.end(), bytes.begin());
    out = static_cast<std::int32_t>(readU32LE(bytes.data()));
    return result;
}

std::int32_t CRegistryKey::GetString(std::u16string_view name, std::u16string& out) {
    std::vector<std::uint8_t> data;
    const std::int32_t result = registryStore().queryValue(m_key, name, kStringBufferBytes, data);
    if (result != reg::kSuccess) return result;
    std::u16string text = decodeUtf16Le(data);
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    out = std::move(text);
    return result;
}

}  // namespace zintra
