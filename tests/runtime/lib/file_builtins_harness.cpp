// The recording host, the call runner and the temporary device root of the file built-in tests.
#include "tests/runtime/lib/file_builtins_harness.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "core/builtin_catalogue.h"
#include "platform/code_page.h"
#include "runtime/lib/file_handles.h"
#include "runtime/lib/libraries.h"
#include "tests/support/applet_assembler.h"

namespace zintra::test {

namespace {

// No call in these tests returns this int, so a cell still holding it shows that its call never
// ran.
constexpr std::int32_t kNotReached = -7777;

// The vacant built-in row is bound to this handler, so calling that row leaves the null string
// that no literal can express.
void leaveNullString(Machine& m) {
    m.setResultNullString();
}

HandlerTable testHandlers() {
    HandlerTable table = makeHandlerTable();
    // Replaces the handler of the unused row only; every other built-in keeps its normal binding.
    table[kVacantBuiltin] = &leaveNullString;
    return table;
}

// Ints are pushed as CInt and strings as a CString of their pool index. NullText is pushed by
// calling the vacant row, whose result is the null string.
void pushArgument(AppletAssembler& applet, const Arg& arg) {
    if (const auto* i = std::get_if<std::int32_t>(&arg))
        applet.op(Op::CInt, *i);
    else if (const auto* text = std::get_if<std::u16string>(&arg))
        applet.op(Op::CString, applet.addString(*text));
    else
        applet.op(Op::CallBI, kVacantBuiltin);
}

}  // namespace

// Two passes. The first gives each call its own global cell and stores kNotReached in it. The
// second pushes each call's arguments, calls the built-in by its catalogue number and stores the
// result in cell i. If a call stops the run, the later cells keep the marker.
CallsRun runCalls(const std::vector<Call>& calls, std::size_t valuePoolLimit) {
    AppletAssembler applet;
    // Each cell first holds a marker, so that a call never reached is told apart.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        applet.addGlobal(ValueType::Int);
        applet.op(Op::CInt, kNotReached).op(Op::SetG, static_cast<std::int32_t>(i)).op(Op::Pop);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        for (const Arg& arg : calls[i].args)
            pushArgument(applet, arg);
        // findBuiltin maps the name to the number that a compiled applet would use for this
        // built-in.
        applet.op(Op::CallBI, findBuiltin(calls[i].builtin));
        applet.op(Op::SetG, static_cast<std::int32_t>(i)).op(Op::Pop);
    }
    applet.op(Op::Halt);

    CallsRun run;
    const HandlerTable handlers = testHandlers();
    // The limit is passed to the machine as given. The read-buffer test uses it to make a large
    // allocation fail.
    Machine machine(run.host, handlers, valuePoolLimit);
    EXPECT_EQ(machine.load(applet.bytes()), LoadResult::Loaded);
    run.outcome = machine.run();
    // Only the first calls.size() globals are read, one per call, in call order.
    for (const Value& cell : machine.globals().first(calls.size()))
        run.results.push_back(isInt(cell) && asInt(cell) == kNotReached ? "not reached"
                                                                        : describe(cell));
    return run;
}

// Wraps a single call, so its result is the first and only entry.
std::string call(std::string_view builtin, const std::vector<Arg>& args) {
    CallsRun run = runCalls({{builtin, args}});
    EXPECT_EQ(run.outcome, RunOutcome::Halted);
    EXPECT_TRUE(run.host.errors.empty()) << run.host.errors.front();
    EXPECT_TRUE(run.host.fatalAlerts.empty()) << run.host.fatalAlerts.front();
    return run.results.at(0);
}

void FileFolderTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zintra-files-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the name of the folder it created.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    ::setenv("ZINTRA_ROOT", m_root.c_str(), 1);
}

void FileFolderTest::TearDown() {
    ::unsetenv("ZINTRA_ROOT");
    // Read-only entries must be writable again before the folder can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    std::filesystem::remove_all(m_root);
}

// Backslashes become slashes, and relative_path() drops the leading root. For example,
// "\dir\x.txt" becomes "/dir/x.txt", then "dir/x.txt", then m_root/dir/x.txt.
std::filesystem::path FileFolderTest::at(std::string_view appletPath) const {
    std::string relative(appletPath);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return m_root / std::filesystem::path(relative).relative_path();
}

void FileFolderTest::writeBytes(std::string_view appletPath,
                                const std::vector<std::uint8_t>& bytes) const {
    // trunc replaces any earlier content, so a loop can rewrite the same file for each case.
    std::ofstream out(at(appletPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

std::vector<std::uint8_t> FileFolderTest::readBytes(std::string_view appletPath) const {
    std::ifstream in(at(appletPath), std::ios::binary);
    EXPECT_TRUE(in.good()) << at(appletPath) << " cannot be read";
    // If the file cannot be read, the failure is recorded above and the result is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileFolderTest::exists(std::string_view appletPath) const {
    // symlink_status does not follow links, so a dangling link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(at(appletPath)));
}

std::vector<std::uint8_t> bytesOfText(std::string_view text) {
    // Each char becomes one byte unchanged, so ASCII text gives its own byte values.
    return {text.begin(), text.end()};
}

}  // namespace zintra::test
