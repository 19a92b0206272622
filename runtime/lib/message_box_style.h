// The icon and button tables of MessageBox and confirm, the results applets see, and how a
// typed answer picks a button in console mode.
#pragma once

#include <string_view>

namespace zintra {

enum class BoxIcon { None, Information, Warning, Error };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel, None };

struct BoxStyle {
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
};

// MessageBox's icon 1 and 2 are information, 3 error; buttons 1 OK/Cancel, 2 Yes/No,
// 3 Yes/No/Cancel; any other number no icon and OK only.
BoxStyle messageBoxStyle(int icon, int buttons);
// MessageBox: 1 for OK or Yes, -1 for Cancel, 0 for anything else (No, or no answer at all).
int messageBoxResult(BoxAnswer answer);
// confirm: 1 for OK, else 0.
int confirmResult(BoxAnswer answer);

bool offers(BoxButtons buttons, BoxAnswer answer);
BoxAnswer firstButton(BoxButtons buttons);
// A line typed in console mode: ok, yes or y choose OK/Yes; no or n No; cancel or c Cancel
// (any case, spaces around ignored); anything else, or a button the box does not offer, the
// first button.
BoxAnswer answerFromLine(std::string_view line, BoxButtons buttons);
// "[ok/cancel]" and the like, for the console prompt.
std::string_view buttonHint(BoxButtons buttons);

}  // namespace zintra
