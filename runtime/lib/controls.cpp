// The GUI control built-ins. Each is one call to the UI thread, where the control list and the
// widgets live; a call made while the runtime shuts down returns at once with the neutral answer
// (nothing done, 0, the empty string).
#include "runtime/lib/controls.h"

#include <QWidget>

#include "runtime/engine/machine.h"
#include "runtime/lib/control_list.h"
#include "runtime/lib/control_widgets.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"
#include "runtime/lib/list_box.h"

namespace zintra {

namespace {

// lbaddstr copies its text into a buffer of 256 characters, the terminator among them.
constexpr std::size_t kListTextLimit = 255;
// editget hands back at most this much of an edit box's text.
constexpr qsizetype kEditTextLimit = 1022;

// Copies the UTF-16 code units into a new QString; no conversion or truncation happens here.
QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The view borrows the QString's buffer, so it is valid only while that QString lives unchanged;
// the handlers keep text alive until setResultString has taken it.
std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Runs f with the first control that has the identifier (null when none has it) on the UI
// thread, and gives back its answer; a closed bridge answers 0.
template <typename F>
int withControl(Machine& m, int id, F f) {
    // f runs inside send with references to this frame's locals, which is sound only because the
    // answer is read after send returns.
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    // Starts at 0 so that when send does not run the lambda, the neutral answer 0 is what comes
    // back.
    int answer = 0;
    host.send([&] { answer = f(gui.controls().find(id)); });
    return answer;
}

// Arguments are popped last first, so the applet's order is x, y, width, height, id and, for the
// button-like kinds, caption.
void addControl(Machine& m, ControlKind kind) {
    ControlRequest request;
    request.kind = kind;
    if (kind != ControlKind::EditBox && kind != ControlKind::ListBox) {
        const OwnedString caption = m.popString();
        // substr keeps at most 254 code units and accepts shorter captions unchanged, for example
        // a 300-unit caption becomes 254 units.
        request.caption = caption.view().substr(0, kCaptionLimit);
    }
    request.id = m.popInt();
    request.height = m.popInt();
    request.width = m.popInt();
    request.y = m.popInt();
    request.x = m.popInt();
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    // add's answer is dropped, so a full list is reported only by the debug line add writes; the
    // built-in itself returns nothing.
    host.send([&] { gui.controls().add(request, host, gui); });
    m.setResultNone();
}

void addbuttonHandler(Machine& m) {
    addControl(m, ControlKind::PushButton);
}

void addcheckboxHandler(Machine& m) {
    addControl(m, ControlKind::CheckBox);
}

void addradioHandler(Machine& m) {
    addControl(m, ControlKind::RadioButton);
}

void addeditboxHandler(Machine& m) {
    addControl(m, ControlKind::EditBox);
}

void addlistboxHandler(Machine& m) {
    addControl(m, ControlKind::ListBox);
}

void removeControls(Machine& m, int first, int last) {
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    // removeRange runs on the UI thread, where the widgets live; first greater than last removes
    // nothing.
    host.send([&] { gui.controls().removeRange(first, last); });
    m.setResultNone();
}

void delguiHandler(Machine& m) {
    // A single identifier becomes the range id to id, so every control sharing that identifier is
    // removed, not only the first.
    const std::int32_t id = m.popInt();
    removeControls(m, id, id);
}

void delallguiHandler(Machine& m) {
    // last is popped before first, so the applet passes first then last.
    const std::int32_t last = m.popInt();
    const std::int32_t first = m.popInt();
    removeControls(m, first, last);
}

void cbxsetHandler(Machine& m) {
    const std::int32_t state = m.popInt();
    const std::int32_t id = m.popInt();
    // The withControl answer is unused; a missing control arrives as null, which setCheckState
    // ignores.
    withControl(m, id, [state](QWidget* w) {
        setCheckState(w, state);
        return 0;
    });
    m.setResultNone();
}

void cbxgetHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    // Returns 0 both when the control is unchecked and when no control has the identifier or the
    // bridge is closed.
    m.setResultInt(withControl(m, id, [](QWidget* w) { return checkState(w); }));
}

void editsetHandler(Machine& m) {
    const OwnedString text = m.popString();
    const std::int32_t id = m.popInt();
    const QString qtext = toQString(text.view());
    withControl(m, id, [&qtext](QWidget* w) {
        setWindowText(w, qtext);
        return 0;
    });
    m.setResultNone();
}

void editgetHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    QString text;
    withControl(m, id, [&text](QWidget* w) {
        // Keeps at most 1022 code units of the control's text; a missing control gives an empty
        // string.
        text = windowText(w).left(kEditTextLimit);
        return 0;
    });
    m.setResultString(viewOf(text));
}

// guifocus and guisetfocus. No control with the identifier: the platform's SetFocus of no
// window takes the keyboard focus from every window.
void guifocusHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    host.send([&] {
        if (QWidget* control = gui.controls().find(id)) {
            control->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* parent = gui.controlParent()) {
            // Only the widget that holds focus in the control parent's window loses it, so focus
            // elsewhere in the application is untouched.
            if (QWidget* focused = parent->window()->focusWidget()) focused->clearFocus();
        }
    });
    m.setResultNone();
}

// The window's focus widget, not the application's: in console mode the window is never
// active, yet the focus a control was given must still be reported.
void guigetfocusHandler(Machine& m) {
    Host& host = Host::of(m);
    GuiHost& gui = GuiHost::of(m);
    // Stays -1 when there is no control parent, no focus widget, or the focused widget is not a
    // listed control.
    int id = -1;
    host.send([&] {
        if (QWidget* parent = gui.controlParent())
            id = gui.controls().idOf(parent->window()->focusWidget()).value_or(-1);
    });
    m.setResultInt(id);
}

void lbaddstrHandler(Machine& m) {
    const OwnedString text = m.popString();
    const std::int32_t id = m.popInt();
    // Cuts the text to 255 code units before converting, the limit lbaddstr keeps; listAddSorted's
    // answer is returned unchanged.
    const QString item = toQString(text.view().substr(0, kListTextLimit));
    m.setResultInt(withControl(m, id, [&item](QWidget* w) { return listAddSorted(w, item); }));
}

void lbinsstrHandler(Machine& m) {
    const OwnedString text = m.popString();
    // Popped last first, so the applet passes id, index, text.
    const std::int32_t index = m.popInt();
    const std::int32_t id = m.popInt();
    const QString item = toQString(text.view());
    m.setResultInt(
        withControl(m, id, [&item, index](QWidget* w) { return listInsert(w, index, item); }));
}

void lbdelstrHandler(Machine& m) {
    const std::int32_t index = m.popInt();
    const std::int32_t id = m.popInt();
    // listDelete receives the control as found, null included, and its answer becomes the result.
    m.setResultInt(withControl(m, id, [index](QWidget* w) { return listDelete(w, index); }));
}

void lbrstcntHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    withControl(m, id, [](QWidget* w) {
        // listReset's own result is not reported; the built-in returns nothing.
        listReset(w);
        return 0;
    });
    m.setResultNone();
}

void lbgetcntHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    m.setResultInt(withControl(m, id, [](QWidget* w) { return listCount(w); }));
}

void lbgetcurHandler(Machine& m) {
    const std::int32_t id = m.popInt();
    m.setResultInt(withControl(m, id, [](QWidget* w) { return listCurrent(w); }));
}

void lbsetcurHandler(Machine& m) {
    const std::int32_t index = m.popInt();
    const std::int32_t id = m.popInt();
    // The result is whatever listSetCurrent answers for the index, or 0 when the bridge is closed.
    m.setResultInt(withControl(m, id, [index](QWidget* w) { return listSetCurrent(w, index); }));
}

void lbgettxtHandler(Machine& m) {
    const std::int32_t index = m.popInt();
    const std::int32_t id = m.popInt();
    QString text;
    withControl(m, id, [&text, index](QWidget* w) {
        // text is assigned on the UI thread and read here only after send returns.
        text = listText(w, index);
        return 0;
    });
    m.setResultString(viewOf(text));
}

void lbfndstrHandler(Machine& m) {
    const OwnedString text = m.popString();
    // The applet's argument order is id, start, text; text is used as the prefix passed to
    // listFind.
    const std::int32_t start = m.popInt();
    const std::int32_t id = m.popInt();
    const QString prefix = toQString(text.view());
    m.setResultInt(
        withControl(m, id, [&prefix, start](QWidget* w) { return listFind(w, start, prefix); }));
}

}  // namespace

// guifocus and guisetfocus share one handler, so both set or clear focus the same way.
void registerControlBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("addbutton"), &addbuttonHandler},
                            {builtinIndex("addcheckbox"), &addcheckboxHandler},
                            {builtinIndex("addradio"), &addradioHandler},
                            {builtinIndex("addeditbox"), &addeditboxHandler},
                            {builtinIndex("addlistbox"), &addlistboxHandler},
                            {builtinIndex("delgui"), &delguiHandler},
                            {builtinIndex("delallgui"), &delallguiHandler},
                            {builtinIndex("cbxset"), &cbxsetHandler},
                            {builtinIndex("cbxget"), &cbxgetHandler},
                            {builtinIndex("editset"), &editsetHandler},
                            {builtinIndex("editget"), &editgetHandler},
                            {builtinIndex("guifocus"), &guifocusHandler},
                            {builtinIndex("guisetfocus"), &guifocusHandler},
                            {builtinIndex("guigetfocus"), &guigetfocusHandler},
                            {builtinIndex("lbaddstr"), &lbaddstrHandler},
                            {builtinIndex("lbinsstr"), &lbinsstrHandler},
                            {builtinIndex("lbdelstr"), &lbdelstrHandler},
                            {builtinIndex("lbrstcnt"), &lbrstcntHandler},
                            {builtinIndex("lbgetcnt"), &lbgetcntHandler},
                            {builtinIndex("lbgetcur"), &lbgetcurHandler},
                            {builtinIndex("lbsetcur"), &lbsetcurHandler},
                            {builtinIndex("lbgettxt"), &lbgettxtHandler},
                            {builtinIndex("lbfndstr"), &lbfndstrHandler},
                        });
}

}  // namespace zintra
