// The file pickers OpenFileDlg and SaveFileDlg: Qt's file dialog, modal on the UI thread and
// owned by the host window, while the applet thread waits for the answer through the bridge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine/builtin_call.h"

class QString;
class QWidget;

namespace zintra {

struct PickerFilter {
    std::u16string description;
    std::u16string pattern;  // the platform's form: "*.txt;*.doc"
    bool operator==(const PickerFilter&) const = default;
};

// What the picker offers for an applet's filter text "description|pattern|...": its pairs,
// then the fixed pair "All Documents (*.*)" / "*.*". A text under 5 characters (the null
// string included) is no filter. The joined text keeps to the platform's buffer of 256
// characters, its terminator included; every '|' ends a part, an empty part ends the list, and
// a description left without its pattern is dropped.
std::vector<PickerFilter> pickerFilters(std::u16string_view appletFilter);

// A pair as a name filter of Qt's dialog: "description (patterns)", the patterns separated by
// spaces and the platform's "*.*" (every file, with a dot or not) written "*".
QString qtNameFilter(const PickerFilter& filter);

// A path the dialog chose as an applet names it: under the device root it starts with '\';
// elsewhere it is relative to the current folder; '/' becomes '\'. The path mapping turns it
// back into the same file.
std::u16string appletPathOf(const std::string& chosen);

enum class PickerKind { Open, Save };

// Runs the dialog (title "Open" or "Save") on the UI thread until the user chooses an existing
// file or cancels; returns the chosen path as the dialog gives it, or "" when cancelled.
std::u16string runFilePicker(QWidget* owner, PickerKind kind,
                             const std::vector<PickerFilter>& filters);

void registerFilePickerBuiltins(HandlerTable& table);

}  // namespace zintra
