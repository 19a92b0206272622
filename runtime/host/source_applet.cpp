// Compiling a source for znrun.
#include "runtime/host/source_applet.h"

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "compiler/error_report.h"

namespace zintra {

SourceApplet compileSource(const std::string& path) {
    Compiler compiler;
    switch (compiler.compile(path)) {
        case CompileStatus::Success: {
            // The line table is built from the tables and the encoded bytes, so the applet is
            // encoded first; the current local time goes into the bytes, so two builds of one
            // source can differ.
            std::vector<std::uint8_t> applet = encodeApplet(compiler.tables(), currentLocalTime());
            LineTable lines = lineTableFor(compiler.tables(), applet);
            return {true, std::move(applet), std::move(lines), {}};
        }
        case CompileStatus::LoadFailed:
            return {false, {}, {}, path + ": " + compiler.loadMessage() + "\n"};
        case CompileStatus::CompileFailed:
        // Both leave the switch and return the report of the compiler's error.
        case CompileStatus::WriteFailed:
            break;
    }
    return {false, {}, {}, commandLineReport(*compiler.error())};
}

}  // namespace zintra
