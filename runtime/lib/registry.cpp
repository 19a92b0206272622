// The registry built-ins. Each call opens its key (creating it, even to read), reads or writes
// one value and closes the key again; nothing stays open between calls.
#include "runtime/lib/registry.h"

#include <string>

#include "core/registry_key.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"

namespace zintra {

namespace {

// The key's location, popped off the stack; the strings are owned, so their views stay valid until
// the key is closed.
struct KeyArguments {
    std::uint32_t root;
    OwnedString path;
    OwnedString name;
};

// root, key and name come first in every registry built-in; pop them after any later argument.
KeyArguments popKeyArguments(Machine& m) {
    // Popped in reverse of the call's order: name was pushed last of the three, root first.
    OwnedString name = m.popString();
    OwnedString path = m.popString();
    const std::int32_t root = m.popInt();
    // Codes outside 0..3 become root 0.
    return {registryRootForCode(root), std::move(path), std::move(name)};
}

void regwstrHandler(Machine& m) {
    // The value is the last argument, so it is popped before the key arguments.
    OwnedString value = m.popString();
    KeyArguments args = popKeyArguments(m);
    CRegistryKey key;
    key.Open(Host::of(m).state().registry(), args.root, args.path.view());
    // Open's return is not checked; the built-in's result is SetString's status code, passed on
    // unchanged.
    const std::int32_t result = key.SetString(args.name.view(), value.view());
    // Closed at once, so no key stays open between built-in calls.
    key.Close();
    m.setResultInt(result);
}

void regwintHandler(Machine& m) {
    const std::int32_t value = m.popInt();
    KeyArguments args = popKeyArguments(m);
    CRegistryKey key;
    key.Open(Host::of(m).state().registry(), args.root, args.path.view());
    const std::int32_t result = key.SetInt(args.name.view(), value);
    key.Close();
    m.setResultInt(result);
}

void regrstrHandler(Machine& m) {
    KeyArguments args = popKeyArguments(m);
    CRegistryKey key;
    key.Open(Host::of(m).state().registry(), args.root, args.path.view());
    std::u16string text;
    const std::int32_t result = key.GetString(args.name.view(), text);
    key.Close();
    // Any status other than kSuccess gives the null string rather than an empty one.
    if (result == reg::kSuccess)
        m.setResultString(text);
    else
        m.setResultNullString();
}

void regrintHandler(Machine& m) {
    KeyArguments args = popKeyArguments(m);
    CRegistryKey key;
    key.Open(Host::of(m).state().registry(), args.root, args.path.view());
    std::int32_t value = 0;
    const std::int32_t result = key.GetInt(args.name.view(), value);
    key.Close();
    // A failed read gives 0, the same as a stored 0.
    m.setResultInt(result == reg::kSuccess ? value : 0);
}

}  // namespace

// Example: code 1 gives kCurrentUser, while -1 or 4 gives 0.
std::uint32_t registryRootForCode(std::int32_t code) {
    switch (code) {
        case 0:
            return reg::kClassesRoot;
        case 1:
            return reg::kCurrentUser;
        case 2:
            return reg::kLocalMachine;
        case 3:
            return reg::kUsers;
        default:
            return 0;
    }
}

void registerRegistryBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("regwstr"), &regwstrHandler},
                         {builtinIndex("regwint"), &regwintHandler},
                         {builtinIndex("regrstr"), &regrstrHandler},
                         {builtinIndex("regrint"), &regrintHandler}});
}

}  // namespace zintra
