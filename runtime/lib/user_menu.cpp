// The User menu: parsing the applet's menu text, building the menu on the UI thread, and the
// built-ins.
#include "runtime/lib/user_menu.h"

#include <QAction>
#include <QMenu>

#include "runtime/engine/conversions.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"

namespace zintra {

namespace {

bool isSeparator(char16_t c) {
    return c == u'^' || c == u'|' || c == u',' || c == u'\t' || c == u'\n';
}

// The next token at or after at, or an empty view when there is none left.
std::u16string_view nextToken(std::u16string_view text, std::size_t& at) {
    while (at < text.size() && isSeparator(text[at]))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && !isSeparator(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// The first item of the menu with the command identifier, as the platform finds it by command.
QAction* findCommand(QMenu& menu, std::int32_t id) {
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id)
            return action;
    return nullptr;
}

QAction* makeItem(GuiHost& gui, QMenu& menu, const UserMenuItem& item) {
    auto* action = new QAction(&menu);
    if (item.separator) {
        action->setSeparator(true);
        return action;
    }
    action->setText(
        QString::fromUtf16(item.label.data(), static_cast<qsizetype>(item.label.size())));
    action->setData(item.id);
    // A chosen item is a command with notification code 0 and the identifier's low 16 bits.
    const auto wParam = static_cast<std::uint32_t>(item.id) & 0xFFFF;
    QObject::connect(action, &QAction::triggered, action, [&gui, wParam] { gui.command(wParam); });
    return action;
}

void BuildUserMenuBarHandler(Machine& m) {
    const OwnedString menuText = m.popString();
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    // The request is posted: the applet goes on at once and never learns whether it worked.
    host.post([&gui, text = std::u16string(menuText.view().substr(0, kUserMenuTextLimit))] {
        buildUserMenu(gui, text);
    });
    m.setResultInt(0);
}

void showMenuBar(Machine& m, bool visible) {
    Host& host = Host::of(m);
    bool shown = false;
    GuiHost& gui = GuiHost::of(m);
    host.send([&] { shown = gui.showMenuBar(visible); });
    m.setResultInt(shown ? 1 : 0);
}

void menu_onHandler(Machine& m) {
    showMenuBar(m, true);
}

void menu_offHandler(Machine& m) {
    showMenuBar(m, false);
}

}  // namespace

std::vector<UserMenuItem> parseUserMenu(std::u16string_view text) {
    text = text.substr(0, kUserMenuTextLimit);
    std::vector<UserMenuItem> items;
    std::size_t at = 0;
    for (;;) {
        const std::u16string_view label = nextToken(text, at);
        const std::u16string_view id = nextToken(text, at);
        if (label.empty() || id.empty()) return items;
        if (label.starts_with(u"---"))
            items.push_back({true, {}, 0});
        else
            items.push_back({false, std::u16string(label), textToInt(id)});
    }
}

void buildUserMenu(GuiHost& gui, std::u16string_view text) {
    QMenu* menu = gui.userMenu();
    if (!menu) return;
    for (const UserMenuItem& item : parseUserMenu(text)) {
        // The platform refuses to insert before an item it cannot find: the menu stays as it is
        // now, and the menu bar is not shown again.
        QAction* placeholder = findCommand(*menu, command::kUserNone);
        if (!placeholder) return;
        menu->insertAction(placeholder, makeItem(gui, *menu, item));
    }
    if (QAction* placeholder = findCommand(*menu, command::kUserNone)) {
        menu->removeAction(placeholder);
        placeholder->deleteLater();
    }
    gui.showMenuBar(true);
}

void registerUserMenuBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("BuildUserMenuBar"), &BuildUserMenuBarHandler},
                            {builtinIndex("menu_on"), &menu_onHandler},
                            {builtinIndex("menu_off"), &menu_offHandler},
                        });
}

}  // namespace zintra
