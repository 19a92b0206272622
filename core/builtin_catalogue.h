// The built-in catalogue: the 167 rows that bind a call's name in the compiler to its handler in
// the runtime. A row's position is part of the applet format; never reorder, insert or remove.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/value_type.h"

namespace zintra {

// entry() refuses a row with more arguments than this; the widest row, setfontattr, uses 7 of the
// 11.
inline constexpr int kMaxBuiltinArgs = 11;  // the width of the argument-type field of a row
// The longest name entry() accepts; a longer one stops the constant evaluation, so the build
// fails.
inline constexpr int kBuiltinNameLimit = 31;

// A row's index in kRows is what identifies the built-in; group, name and the argument fields are
// its contents, filled only through entry().
struct BuiltinEntry {
    std::int32_t group;
    std::string_view name;  // empty for the vacant row
    std::int32_t argCount;
    // Entries past argCount are left value-initialized by entry(), so they hold ValueType's zero
    // value rather than a real argument type.
    std::array<ValueType, kMaxBuiltinArgs> argTypes;  // the first argCount are meaningful
};

namespace catalogue_detail {

// One-letter aliases that keep each row's argument list short: I, C, F and S are Int, Char, Float
// and String.
inline constexpr ValueType I = ValueType::Int;
inline constexpr ValueType C = ValueType::Char;
inline constexpr ValueType F = ValueType::Float;
inline constexpr ValueType S = ValueType::String;

// Being consteval, entry() runs only while compiling, and a throw there is a build error rather
// than an exception at run time. Example: entry(7, "setfontattr", {S, I, I, I, I, I, I}) gives
// argCount 7, argTypes[0] String and [1] to [6] Int, with [7] to [10] left at their zero value.
consteval BuiltinEntry entry(std::int32_t group, std::string_view name,
                             std::initializer_list<ValueType> args) {
    // Checking both limits first keeps the copy loop below from writing past argTypes.
    if (name.size() > kBuiltinNameLimit || args.size() > kMaxBuiltinArgs)
        throw "catalogue row out of its fields";
    // The empty braces value-initialize every argType before the loop overwrites the first
    // args.size() of them.
    BuiltinEntry e{group, name, static_cast<std::int32_t>(args.size()), {}};
    int i = 0;
    for (ValueType t : args)
        e.argTypes[i++] = t;
    return e;
}

// clang-format off
inline constexpr std::array kRows = {
    entry(2, "puts", {S}),  // 0
    entry(2, "putsl", {S}),  // 1
    entry(2, "alert", {S}),  // 2
    entry(2, "clear", {}),  // 3
    entry(2, "gets", {S}),  // 4
    entry(2, "title", {S}),  // 5
    entry(2, "MessageBox", {S, S, I, I}),  // 6
    entry(2, "confirm", {S}),  // 7
    entry(2, "about", {S}),  // 8
    entry(4, "event", {I}),  // 9
    entry(4, "key", {}),  // 10
    entry(4, "mousex", {}),  // 11
    entry(4, "mousey", {}),  // 12
    entry(4, "penx", {}),  // 13
    entry(4, "peny", {}),  // 14
    entry(4, "menu", {}),  // 15
    entry(4, "guiid", {}),  // 16
    entry(4, "waitp", {}),  // 17
    entry(4, "getc", {}),  // 18
    entry(4, "settimer", {I, I}),  // 19
    entry(4, "timerid", {}),  // 20
    entry(4, "killtimer", {I}),  // 21
    entry(4, "postevent", {I}),  // 22
    entry(7, "showconsole", {}),  // 23
    entry(7, "showgraphic", {}),  // 24
    entry(7, "graph_on", {}),  // 25
    entry(7, "graph_off", {}),  // 26
    entry(7, "keepscreen_on", {}),  // 27
    entry(7, "keepscreen_off", {}),  // 28
    entry(7, "screenx", {}),  // 29
    entry(7, "screeny", {}),  // 30
    entry(10, "addbutton", {I, I, I, I, I, S}),  // 31
    entry(10, "addcheckbox", {I, I, I, I, I, S}),  // 32
    entry(10, "delgui", {I}),  // 33
    entry(10, "cbxset", {I, I}),  // 34
    entry(10, "cbxget", {I}),  // 35
    entry(7, "showabout", {}),  // 36
    entry(7, "clearg", {}),  // 37
    entry(7, "setbkcolor", {I, I, I}),  // 38
    entry(7, "settextcolor", {I, I, I}),  // 39
    entry(7, "settextangle", {I}),  // 40
    entry(7, "settextdefault", {}),  // 41
    entry(7, "setfontattr", {S, I, I, I, I, I, I}),  // 42
    entry(7, "setpenattr", {I, I, I, I, I}),  // 43
    entry(7, "setbrushattr", {I, I, I}),  // 44
    entry(7, "setpixel", {I, I}),  // 45
    entry(7, "setpixelattr", {I, I, I}),  // 46
    entry(7, "getpixelR", {I, I}),  // 47
    entry(7, "getpixelG", {I, I}),  // 48
    entry(7, "getpixelB", {I, I}),  // 49
    entry(7, "text", {I, I, S}),  // 50
    entry(7, "line", {I, I, I, I}),  // 51
    entry(7, "rect", {I, I, I, I}),  // 52
    entry(7, "circle", {I, I, I}),  // 53
    entry(7, "ellipse", {I, I, I, I}),  // 54
    entry(7, "roundrect", {I, I, I, I, I, I}),  // 55
    entry(7, "drawbitmap", {S, I, I}),  // 56
    entry(3, "CopyFile", {S, S, I}),  // 57
    entry(3, "MoveFile", {S, S}),  // 58
    entry(3, "CreateDirectory", {S}),  // 59
    entry(3, "RemoveDirectory", {S}),  // 60
    entry(3, "ReadFile", {S, I}),  // 61
    entry(3, "WriteFile", {S, S, I}),  // 62
    entry(3, "GetFileAttr", {S}),  // 63
    entry(3, "DeleteFile", {S}),  // 64
    entry(3, "CreateFile", {S, I}),  // 65
    entry(3, "OpenFileDlg", {S}),  // 66
    entry(3, "SaveFileDlg", {S}),  // 67
    entry(3, "GetFileSize", {S}),  // 68
    entry(2, "BuildUserMenuBar", {S}),  // 69
    entry(2, "menu_on", {}),  // 70
    entry(2, "menu_off", {}),  // 71
    entry(2, "quit", {}),  // 72
    entry(4, "sleep", {I}),  // 73
    entry(8, "beep", {I}),  // 74
    entry(8, "wave", {S, I}),  // 75
    entry(9, "ticks", {}),  // 76
    entry(9, "getyear", {}),  // 77
    entry(9, "getmonth", {}),  // 78
    entry(9, "getday", {}),  // 79
    entry(9, "gethour", {}),  // 80
    entry(9, "getmin", {}),  // 81
    entry(9, "getsec", {}),  // 82
    entry(6, "rand", {}),  // 83
    entry(6, "random", {I}),  // 84
    entry(6, "cos", {F}),  // 85
    entry(6, "sin", {F}),  // 86
    entry(6, "tan", {F}),  // 87
    entry(6, "acos", {F}),  // 88
    entry(6, "asin", {F}),  // 89
    entry(6, "atan", {F}),  // 90
    entry(6, "cosh", {F}),  // 91
    entry(6, "sinh", {F}),  // 92
    entry(6, "tanh", {F}),  // 93
    entry(6, "exp", {F}),  // 94
    entry(6, "log", {F}),  // 95
    entry(6, "log10", {F}),  // 96
    entry(6, "sqrt", {F}),  // 97
    entry(6, "pow", {F, F}),  // 98
    entry(5, "strlen", {S}),  // 99
    entry(5, "strupr", {S}),  // 100
    entry(5, "strlwr", {S}),  // 101
    entry(5, "strleft", {S, I}),  // 102
    entry(5, "strright", {S, I}),  // 103
    entry(5, "strmid", {S, I, I}),  // 104
    entry(5, "strrvrs", {S}),  // 105
    entry(5, "strspn", {S, S}),  // 106
    entry(5, "strncmp", {S, S, I}),  // 107
    entry(11, "seropen", {I, S, I}),  // 108
    entry(11, "serclose", {}),  // 109
    entry(11, "sersend", {C}),  // 110
    entry(11, "serrecv", {}),  // 111
    entry(11, "serdata", {}),  // 112
    entry(5, "strgetc", {S, I}),  // 113
    entry(5, "strsetc", {S, I, C}),  // 114
    entry(13, "regwstr", {I, S, S, S}),  // 115
    entry(13, "regwint", {I, S, S, I}),  // 116
    entry(13, "regrstr", {I, S, S}),  // 117
    entry(13, "regrint", {I, S, S}),  // 118
    entry(7, "drawbitblt", {S, I, I, I}),  // 119
    entry(2, "exec", {S, S, S}),  // 120
    entry(10, "addeditbox", {I, I, I, I, I}),  // 121
    entry(10, "editget", {I}),  // 122
    entry(10, "editset", {I, S}),  // 123
    entry(11, "seropenex", {S, I, S, I}),  // 124
    entry(5, "strchr", {S, C}),  // 125
    entry(5, "strrchr", {S, C}),  // 126
    entry(10, "delallgui", {I, I}),  // 127
    entry(6, "floor", {F}),  // 128
    entry(6, "ceil", {F}),  // 129
    entry(10, "addradio", {I, I, I, I, I, S}),  // 130
    entry(3, "fileopen", {S, I}),  // 131
    entry(3, "fileclose", {I}),  // 132
    entry(3, "fileread", {I, I}),  // 133
    entry(3, "filewrite", {I, S, I}),  // 134
    entry(3, "filegetlen", {I}),  // 135
    entry(3, "filesetlen", {I, I}),  // 136
    entry(3, "fileflush", {I}),  // 137
    entry(3, "filepos", {I}),  // 138
    entry(3, "fileseek", {I, I, I}),  // 139
    entry(3, "fileseekend", {I}),  // 140
    entry(10, "guifocus", {I}),  // 141
    entry(10, "guisetfocus", {I}),  // 142
    entry(10, "guigetfocus", {}),  // 143
    entry(3, "filemodeset", {I, I}),  // 144
    entry(3, "filemodeget", {I}),  // 145
    entry(12, "runapptime", {S, I, I, I, I}),  // 146
    entry(12, "recentdoc", {S}),  // 147
    entry(12, "shortcut", {S, S}),  // 148
    entry(12, "debugout", {S}),  // 149
    entry(4, "cursorwait", {I}),  // 150
    entry(10, "addlistbox", {I, I, I, I, I}),  // 151
    entry(10, "lbaddstr", {I, S}),  // 152
    entry(10, "lbgetcnt", {I}),  // 153
    entry(10, "lbdelstr", {I, I}),  // 154
    entry(10, "lbinsstr", {I, I, S}),  // 155
    entry(10, "lbrstcnt", {I}),  // 156
    entry(10, "lbgetcur", {I}),  // 157
    entry(10, "lbsetcur", {I, I}),  // 158
    entry(10, "lbgettxt", {I, I}),  // 159
    entry(10, "lbfndstr", {I, I, S}),  // 160
    entry(0, "", {}),  // 161
    entry(5, "isalpha", {C}),  // 162
    entry(5, "isalphanum", {C}),  // 163
    entry(6, "abs", {F}),  // 164
    entry(5, "isupper", {C}),  // 165
    entry(5, "islower", {C}),  // 166
};
// clang-format on

}  // namespace catalogue_detail

// A reference to the table, not a copy; kBuiltinCount follows its size, so the assertion below
// notices any row added or removed.
inline constexpr auto& kBuiltins = catalogue_detail::kRows;
inline constexpr int kBuiltinCount = static_cast<int>(kBuiltins.size());
// Row positions are part of the applet format, so a change in the row count must fail to build.
static_assert(kBuiltinCount == 167, "the catalogue has exactly 167 rows");

// The row that holds no built-in; its runtime handler only leaves the no-value result.
inline constexpr int kVacantBuiltin = 161;
// Keeps row 161 nameless: findBuiltin and builtinIndex both refuse an empty name, so no call can
// bind to the vacant row.
static_assert(kBuiltins[kVacantBuiltin].name.empty());

// The row of a built-in named in code, checked while compiling: a misspelt name does not build.
consteval int builtinIndex(std::string_view name) {
    // A linear scan while compiling. An empty name never matches, so the vacant row is never
    // returned. Example: builtinIndex("sqrt") yields 97, and builtinIndex("pow") yields 98.
    for (int i = 0; i < kBuiltinCount; ++i)
        if (!name.empty() && kBuiltins[i].name == name) return i;
    // Reached only when no row matched, which turns a misspelt name into a compile error.
    throw "no built-in of that name";
}

// The compiler's lookup: the first row whose name equals exactly (case-sensitive), or -1.
int findBuiltin(std::u16string_view name);
// The narrow overload compares bytes directly; both scan from row 0 upward and return the row's
// position or -1.
int findBuiltin(std::string_view name);

}  // namespace zintra
