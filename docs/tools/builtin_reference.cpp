// Merges the hand-written built-in prose with the catalogue: every entry's signature line is made
// from the catalogue's argument types, so the reference cannot disagree with the compiler, and
// the merge fails when an entry is missing, unknown, in the wrong group or has the wrong arity.
//
// Usage: builtin_reference PROSE.md OUT.md     (writes the merged page)
//        builtin_reference --check PROSE.md    (only checks)
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/builtin_catalogue.h"

namespace {

using zintra::kBuiltinCount;
using zintra::kBuiltins;

// This maps each catalogue argument type to the word used in signatures and the summary table. A
// code outside the four enumerators gives "?".
const char* typeName(zintra::ValueType type) {
    switch (type) {
        case zintra::ValueType::Int:
            return "int";
        case zintra::ValueType::Char:
            return "char";
        case zintra::ValueType::Float:
            return "float";
        case zintra::ValueType::String:
            return "string";
    }
    return "?";
}

// Only spaces are trimmed, not tabs. For example, "  ab " becomes "ab", and an all-space string
// becomes empty.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "### name(a, b) -> result", split into its parts.
struct EntryHeading {
    std::string name;
    std::vector<std::string> params;
    std::string result;
};

// The name starts at index 4, which relies on the "### " prefix that merge checks before calling.
// The ')' is searched after '(' and " -> " after ')'. Empty list items are dropped, so "f()" has
// no parameters and "f(a,,b)" has two. For example, "### len(s) -> int" gives name "len", params
// {s} and result "int".
bool parseHeading(const std::string& line, EntryHeading& out) {
    const auto open = line.find('(');
    const auto close = line.find(')', open);
    const auto arrow = line.find(" -> ", close);
    if (open == std::string::npos || close == std::string::npos || arrow == std::string::npos)
        return false;
    out.name = trim(line.substr(4, open - 4));
    out.params.clear();
    std::stringstream list(line.substr(open + 1, close - open - 1));
    for (std::string p; std::getline(list, p, ',');)
        if (!trim(p).empty()) out.params.push_back(trim(p));
    out.result = trim(line.substr(arrow + 4));
    return !out.name.empty() && !out.result.empty();
}

// Rows with empty names are gaps in the catalogue and never match. The first matching row wins.
int catalogueRow(const std::string& name) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (!kBuiltins[i].name.empty() && kBuiltins[i].name == name) return i;
    return -1;
}

// This needs heading.params to hold at least argCount names, which merge ensures before calling.
// For example, a row taking one string with params {s} gives "`len(string s)` → int · row N".
std::string signature(int row, const EntryHeading& heading) {
    std::string s = "`" + heading.name + "(";
    for (int i = 0; i < kBuiltins[row].argCount; ++i) {
        if (i > 0) s += ", ";
        s += std::string(typeName(kBuiltins[row].argTypes[i])) + " " + heading.params[i];
    }
    return s + ")` → " + heading.result + " · row " + std::to_string(row);
}

// Every index gets a line, including gaps shown as "(none)". Each name links to the anchor that
// merge writes above its entry.
std::string summaryTable() {
    std::string out =
        "\n## All built-ins by catalogue row\n\n| Row | Built-in | Arguments |\n"
        "|---|---|---|\n";
    for (int i = 0; i < kBuiltinCount; ++i) {
        const auto& row = kBuiltins[i];
        if (row.name.empty()) {
            out += "| " + std::to_string(i) + " | (none) | |\n";
            continue;
        }
        std::string args;
        for (int a = 0; a < row.argCount; ++a)
            args += std::string(a ? ", " : "") + typeName(row.argTypes[a]);
        const std::string name(row.name);
        out += "| " + std::to_string(i) + " | [`" + name + "`](#" + name + ") | " + args + " |\n";
    }
    return out;
}

struct Merge {
    std::string text;
    std::vector<std::string> problems;
};

Merge merge(std::istream& prose) {
    Merge m;
    std::map<int, int> seen;  // row -> line of its entry
    // Entries before any group marker are checked against group -1. The index 11 skips the "<!--
    // group " prefix, and stoi then reads the leading number.
    int group = -1;
    int lineNo = 0;
    for (std::string line; std::getline(prose, line);) {
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line.rfind("<!-- group ", 0) == 0) {
            group = std::stoi(line.substr(11));
            continue;
        }
        // Group markers are consumed, but every other non-heading line passes through unchanged.
        if (line.rfind("### ", 0) != 0) {
            m.text += line + "\n";
            continue;
        }
        EntryHeading heading;
        if (!parseHeading(line, heading)) {
            m.problems.push_back(where + "an entry heading reads '### name(args) -> result'");
            continue;
        }
        const int row = catalogueRow(heading.name);
        if (row < 0) {
            m.problems.push_back(where + "'" + heading.name + "' is not a built-in");
            continue;
        }
        // A duplicate is reported but still written, and seen keeps its later line.
        if (seen.count(row)) m.problems.push_back(where + "a second entry for " + heading.name);
        seen[row] = lineNo;
        // A wrong arity is reported and the entry is left out. Its row is already in seen, so it
        // is not also reported as missing.
        if (static_cast<int>(heading.params.size()) != kBuiltins[row].argCount) {
            m.problems.push_back(where + heading.name + " takes " +
                                 std::to_string(kBuiltins[row].argCount) + " arguments");
            continue;
        }
        // A wrong group is reported, but the entry is still written.
        if (kBuiltins[row].group != group)
            m.problems.push_back(where + heading.name + " belongs to group " +
                                 std::to_string(kBuiltins[row].group));
        m.text += "<a id=\"" + heading.name + "\"></a>\n\n### " + heading.name + "\n\n" +
                  signature(row, heading) + "\n";
    }
    // Each named row that no heading reached is reported as missing.
    for (int i = 0; i < kBuiltinCount; ++i)
        if (!kBuiltins[i].name.empty() && !seen.count(i))
            m.problems.push_back("no entry for " + std::string(kBuiltins[i].name));
    m.text += summaryTable();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // "--check" counts only as the first of exactly two arguments. Otherwise the arguments are
    // read as PROSE and OUT.
    const bool checkOnly = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 3) {
        std::cerr << "usage: builtin_reference PROSE.md OUT.md | --check PROSE.md\n";
        return 2;
    }
    std::ifstream prose(checkOnly ? argv[2] : argv[1]);
    if (!prose) {
        std::cerr << "builtin_reference: cannot read the prose\n";
        return 2;
    }
    const Merge m = merge(prose);
    for (const std::string& p : m.problems)
        std::cerr << "builtin_reference: " << p << "\n";
    // Any problem returns 1 before OUT is opened, so an existing output file is left untouched.
    // Usage and I/O failures return 2.
    if (!m.problems.empty()) return 1;
    if (checkOnly) return 0;
    std::ofstream out(argv[2]);
    out << m.text;
    return out ? 0 : 2;
}
