// Message box tables and console answers.
#include "runtime/lib/message_box_style.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zintra {

namespace {

// Trims whitespace from both ends, then lowercases each byte, so "  Yes\n" becomes "yes"; each
// char is cast to unsigned char first because isspace and tolower are undefined for negative
// values other than EOF.
std::string normalised(std::string_view line) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!line.empty() && isSpace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && isSpace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    std::string word(line);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

// ok, yes and y share one meaning: Ok on boxes whose first button is OK, Yes on the others, so "y"
// on an OK/Cancel box gives Ok; No and Cancel come back whatever the buttons, and answerFromLine
// filters them with offers.
BoxAnswer namedAnswer(const std::string& word, BoxButtons buttons) {
    if (word == "ok" || word == "yes" || word == "y")
        return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok
                                                                            : BoxAnswer::Yes;
    if (word == "no" || word == "n") return BoxAnswer::No;
    if (word == "cancel" || word == "c") return BoxAnswer::Cancel;
    // Any other word, including an empty line, gives None, which offers accepts for no layout, so
    // answerFromLine falls back to the first button.
    return BoxAnswer::None;
}

}  // namespace

// Starts at no icon and OK only, and each test overrides one field, so icon and buttons are picked
// independently: (3, 2) gives Error with Yes/No, and (0, 7) keeps both defaults.
BoxStyle messageBoxStyle(int icon, int buttons) {
    BoxStyle style;
    if (icon == 1 || icon == 2) style.icon = BoxIcon::Information;
    if (icon == 3) style.icon = BoxIcon::Error;
    if (buttons == 1) style.buttons = BoxButtons::OkCancel;
    if (buttons == 2) style.buttons = BoxButtons::YesNo;
    if (buttons == 3) style.buttons = BoxButtons::YesNoCancel;
    return style;
}

int messageBoxResult(BoxAnswer answer) {
    switch (answer) {
        case BoxAnswer::Ok:
        case BoxAnswer::Yes:
            return 1;
        case BoxAnswer::Cancel:
            return -1;
        case BoxAnswer::No:
        case BoxAnswer::None:
            return 0;
    }
    // Reached only by a value outside the enumerators, which then counts as no answer.
    return 0;
}

int confirmResult(BoxAnswer answer) {
    // Yes counts as 0 here, unlike in messageBoxResult.
    return answer == BoxAnswer::Ok ? 1 : 0;
}

// The answers each button layout can produce; None belongs to no layout.
bool offers(BoxButtons buttons, BoxAnswer answer) {
    switch (buttons) {
        case BoxButtons::Ok:
            return answer == BoxAnswer::Ok;
        case BoxButtons::OkCancel:
            return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
        case BoxButtons::YesNo:
            return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
        case BoxButtons::YesNoCancel:
            return answer == BoxAnswer::Yes || answer == BoxAnswer::No ||
                   answer == BoxAnswer::Cancel;
    }
    return false;
}

// The answer used when a typed line names nothing the box offers.
BoxAnswer firstButton(BoxButtons buttons) {
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok
                                                                        : BoxAnswer::Yes;
}

BoxAnswer answerFromLine(std::string_view line, BoxButtons buttons) {
    const BoxAnswer answer = namedAnswer(normalised(line), buttons);
    // Example: "  NO " on an OK-only box normalises to "no", namedAnswer gives No, Ok does not
    // offer No, so the result is Ok.
    return offers(buttons, answer) ? answer : firstButton(buttons);
}

std::string_view buttonHint(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return "[ok]";
        case BoxButtons::OkCancel:
            return "[ok/cancel]";
        case BoxButtons::YesNo:
            return "[yes/no]";
        case BoxButtons::YesNoCancel:
            return "[yes/no/cancel]";
    }
    return "";
}

}  // namespace zintra
