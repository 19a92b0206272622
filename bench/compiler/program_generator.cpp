// The benchmark's program generator.
#include "program_generator.h"

namespace zintra {
namespace {

// One function of twelve lines; f0 calls nothing, every later one calls the one before it.
void appendFunction(std::string& out, int n) {
    const std::string id = std::to_string(n);
    out += "int f" + id + "(int a, float b) {\n";
    out += "    int k, t[4];\n";
    out += "    k = a * 2 + g" + id + " - (a % 3);\n";
    out += "    if (k > 10 && b < 2.5) k = k - 1; else k++;\n";
    out += "    while (k > 0) { k--; t[k % 4] = k; }\n";
    out += "    for (a = 0; a < 3; a++) s" + id + " = \"text " + id + "\";\n";
    out += "    if (strlen(s" + id + ") == 0) return -1;\n";
    if (n > 0)
        out += "    k = f" + std::to_string(n - 1) + "(k, b * 1.5);\n";
    else
        out += "    k = (int) b;\n";
    out += "    // a comment inside a function\n";
    out += "    return k;\n";
    out += "}\n";
    out += "\n";
}

}  // namespace

std::string generateProgram(int lines) {
    constexpr int kFunctionLines = 12;
    constexpr int kFunctions = 280;  // about 62,000 bytes of code, under the 64 KiB limit
    std::string out;
    int written = 0;
    int declared = 0;
    // Globals first: each function uses its own g and s.
    for (; declared < kFunctions && written < lines; ++declared, ++written)
        out += "int g" + std::to_string(declared) + "; string s" + std::to_string(declared) +
               ", table" + std::to_string(declared) + "[8];\n";
    int functions = 0;
    while (written + kFunctionLines + 3 <= lines && functions < kFunctions) {
        appendFunction(out, functions++);
        written += kFunctionLines;
    }
    out += "main() { f" + std::to_string(functions - 1) + "(1, 2.0); }\n";
    ++written;
    for (int i = 0; written < lines; ++i, ++written)
        out += i % 2 == 0 ? "int extra" + std::to_string(i) + ", more" + std::to_string(i) + ";\n"
                          : "# a comment line between declarations " + std::to_string(i) + "\n";
    return out;
}

}  // namespace zintra
