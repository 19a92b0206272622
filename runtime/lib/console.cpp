// Console text, message boxes, the input window and the console and About windows.
#include "runtime/lib/console.h"

#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"

namespace zintra {

namespace {

// Appends the text exactly as given, with no line end added, so consecutive puts calls continue
// the same console line.
void putsHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    Host::of(machine).appendConsole(text.view());
    machine.setResultNone();
}

// Builds a copy of the text followed by a carriage return and line feed, so the console receives
// the whole line, ending included, in one appendConsole call.
void putslHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    std::u16string line(text.view());
    line += u"\r\n";
    Host::of(machine).appendConsole(line);
    machine.setResultNone();
}

void alertHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    Host::of(machine).alert(text.view());
    machine.setResultNone();
}

void clearHandler(Machine& machine) {
    Host::of(machine).clearConsole();
    machine.setResultNone();
}

// The result is the string readLine gives back for the prompt; unlike most handlers here it sets a
// string result rather than none.
void getsHandler(Machine& machine) {
    const OwnedString prompt = machine.popString();
    machine.setResultString(Host::of(machine).readLine(prompt.view()));
}

void titleHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    Host::of(machine).setTitle(text.view());
    machine.setResultNone();
}

// Arguments are popped last first, so the applet passes text, caption, icon and buttons in that
// order; messageBoxStyle combines icon and buttons into one style, and messageBoxResult turns the
// host's answer back into the integer the applet sees.
void messageBoxHandler(Machine& machine) {
    const std::int32_t buttons = machine.popInt();
    const std::int32_t icon = machine.popInt();
    const OwnedString caption = machine.popString();
    const OwnedString text = machine.popString();
    const BoxAnswer answer =
        Host::of(machine).ask(text.view(), caption.view(), messageBoxStyle(icon, buttons));
    machine.setResultInt(messageBoxResult(answer));
}

// Always the fixed caption CONFIRM with OK and Cancel and no icon; confirmResult maps the answer,
// which may differ from what MessageBox would return for the same button.
void confirmHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    const BoxAnswer answer =
        Host::of(machine).ask(text.view(), u"CONFIRM", {BoxIcon::None, BoxButtons::OkCancel});
    machine.setResultInt(confirmResult(answer));
}

void aboutHandler(Machine& machine) {
    const OwnedString text = machine.popString();
    Host::of(machine).appendAbout(text.view());
    machine.setResultNone();
}

// Runs the same command as the Console menu entry, so showing the console behaves exactly as
// choosing it from the menu; graph_off is bound to this handler too.
void showConsoleHandler(Machine& machine) {
    Host::of(machine).runMenuCommand(command::kConsole);
    machine.setResultNone();
}

void showGraphicHandler(Machine& machine) {
    Host::of(machine).showGraphic();
    machine.setResultNone();
}

void showAboutHandler(Machine& machine) {
    Host::of(machine).runMenuCommand(command::kAbout);
    machine.setResultNone();
}

}  // namespace

// Binds fourteen names to twelve handlers: graph_on shares showGraphicHandler and graph_off shares
// showConsoleHandler.
void registerConsoleBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("puts"), &putsHandler},
                            {builtinIndex("putsl"), &putslHandler},
                            {builtinIndex("alert"), &alertHandler},
                            {builtinIndex("clear"), &clearHandler},
                            {builtinIndex("gets"), &getsHandler},
                            {builtinIndex("title"), &titleHandler},
                            {builtinIndex("MessageBox"), &messageBoxHandler},
                            {builtinIndex("confirm"), &confirmHandler},
                            {builtinIndex("about"), &aboutHandler},
                            {builtinIndex("showconsole"), &showConsoleHandler},
                            {builtinIndex("showgraphic"), &showGraphicHandler},
                            {builtinIndex("graph_on"), &showGraphicHandler},
                            {builtinIndex("graph_off"), &showConsoleHandler},
                            {builtinIndex("showabout"), &showAboutHandler},
                        });
}

}  // namespace zintra
