// The eight writes of the file-type association.
#include "compiler_ui/registry_association.h"

#include <span>
#include <string>

#include "platform/code_page.h"

namespace zintra {
namespace {

struct AssociationValue {
    const char16_t* key;
    const char16_t* text;
};

// The texts keep the original's install paths: they are what applets reading these keys expect.
// The desktop's own association (desktop_association.h) points at the real programs.
constexpr AssociationValue kAssociation[] = {
    {u"znapp\\Shell\\Open\\Command", u"\\windows\\znrun.exe %1"},
    {u"znsrc\\Shell\\Open\\Command", u"\\zintra\\zncomp.exe %1"},
    {u"znapp\\DefaultIcon", u"\\windows\\znrun.exe,-112"},
    {u"znsrc\\DefaultIcon", u"\\windows\\znrun.exe,-129"},
    {u".app", u"znapp"},
    {u"znapp", u"Zintra Applet"},
    {u".zn", u"znsrc"},
    {u"znsrc", u"Zintra Src"},
};

// A REG_SZ value: the text in UTF-16LE with its terminator.
void setDefaultString(RegistryStore& store, RegistryKeyId key, std::u16string_view text) {
    std::string bytes = encodeUtf16Le(text);
    bytes.append(2, '\0');
    store.setValue(key, u"", reg::kTypeString,
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

void writeRegistryAssociation(RegistryStore& store) {
    for (const AssociationValue& value : kAssociation) {
        const RegistryKeyId key = store.createKey(reg::kClassesRoot, value.key);
        setDefaultString(store, key, value.text);
    }
}

}  // namespace zintra
