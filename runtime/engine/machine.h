// The virtual machine of one runtime: the loaded applet, the value pool, the operand stack, the
// frame pointer, the result cell and the run flag; and the calls built-in handlers use.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_table.h"
#include "core/memory_pool.h"
#include "runtime/engine/applet.h"
#include "runtime/engine/builtin_call.h"
#include "runtime/engine/engine_host.h"
#include "runtime/engine/value.h"

namespace zintra {

enum class RunOutcome {
    Halted,        // Halt reached
    Stopped,       // the run flag was cleared from outside (stop())
    RuntimeError,  // the runtime error procedure ran
    OutOfMemory,   // the "Running out memory" fatal alert ran
    NotLoaded,     // run() without a loaded applet
};

class Machine {
  public:
    // The operand stack's default bound: endless recursion ends in well under a second.
    static constexpr std::size_t kDefaultStackLimit = std::size_t{64} << 20;  // bytes
    // ZINTRA_STACK_LIMIT in bytes (0: only the value pool's limit), else the default.
    static std::size_t stackLimitFromEnvironment();

    // valuePoolLimit 0 means no limit; the default reads ZINTRA_MEMORY_LIMIT.
    Machine(EngineHost& host, const HandlerTable& handlers,
            std::size_t valuePoolLimit = MemoryPool::valuePoolLimitFromEnvironment());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The loader. An allocation failure shows the fatal alert "Fail to allocate memory".
    LoadResult load(const std::filesystem::path& path);
    LoadResult load(std::span<const std::uint8_t> bytes);
    // Initialises the global cells, interprets from address 0 until Halt, a stop or an error,
    // then frees the operand stack.
    RunOutcome run();
    // The applet thread's whole life: "ZNApplet Load", load, run, release, the closing lines.
    // A header beyond the sane bounds is reported as an "Invalid applet: ..." runtime error.
    RunOutcome runApplet(const std::filesystem::path& path);
    // The same for an applet already in memory (a source compiled by znrun itself).
    RunOutcome runApplet(std::span<const std::uint8_t> bytes);
    void releaseApplet() { m_applet.release(); }
    // Whether run() translates the code into register operations (the default). Without them
    // it runs every instruction alone: tests and the fuzzer compare the two, which must always
    // agree.
    void setTranslation(bool on) { m_translation = on; }
    // How often the last run's register operations found a type or a stack their fast case
    // does not take and ran their first instruction alone instead.
    std::uint64_t fallbacks() const { return m_fallbacks; }

    // The applet's line table (see core/line_table.h), before the run: errors and alerts then
    // say where they happened. The host checks that it belongs to the applet.
    void setLineTable(std::optional<LineTable> table) { m_lineTable = std::move(table); }
    const std::optional<LineTable>& lineTable() const { return m_lineTable; }
    // With a line table, an index outside its array is a runtime error instead of a write to
    // the next variable. Runs every instruction alone, as setTranslation(false) does.
    void setCheckBounds(bool on) { m_checkBounds = on; }

    // Clears the run flag; callable from any thread. The flag never comes back on.
    void stop() { m_runFlag.store(false, std::memory_order_relaxed); }
    // Relaxed is enough: the flag orders nothing else, and a stop need only be seen soon.
    bool isRunning() const { return m_runFlag.load(std::memory_order_relaxed); }

    // Built-in arguments, last argument first. A Value of another data type is converted as the
    // conversion opcodes do; an empty stack or a Value that is no data is an "Invalid applet"
    // runtime error and yields 0 or the null string.
    std::int32_t popInt();
    std::int8_t popChar();
    float popFloat();
    OwnedString popString();
    // A string argument whose text the handler changes in place: a copy of its own when the
    // applet's string shares its text (after the out-of-memory path, the null string).
    OwnedString popStringToChange();
    // The tag of the Value on top of the stack, Tag::None when it is empty: for the few
    // built-ins that must tell a damaged applet's argument from one the compiler converted.
    Tag topTag() const { return m_stackTop > m_stackBase ? m_stackTop[-1].tag : Tag::None; }

    // The result cell; each call releases what the cell held before.
    void setResultNone();
    void setResultInt(std::int32_t i);
    void setResultChar(std::int8_t c);
    void setResultFloat(float f);
    void setResultString(std::u16string_view text);  // a fresh copy in the value pool
    void setResultString(OwnedString&& text);        // takes over a string the handler owns
    void setResultNullString();
    const Value& result() const { return m_result; }

    // The runtime error procedure: clears the run flag, then the host shows the message and
    // shuts down. The interpreter executes no further instruction.
    void runtimeError(std::string_view message);
    void runtimeErrorWithoutMessage();
    // The "Running out memory" fatal path, for every string that cannot be allocated.
    void outOfMemory();

    // A fresh string in the value pool, or null after the "Running out memory" fatal path.
    char16_t* newText(std::u16string_view text);

    EngineHost& host() { return m_host; }
    MemoryPool& valuePool() { return m_valuePool; }
    const Applet& applet() const { return m_applet; }
    std::span<Value> globals() { return m_applet.globalCells(); }
    std::size_t stackHeight() const { return static_cast<std::size_t>(m_stackTop - m_stackBase); }
    RunOutcome outcome() const { return m_outcome; }

  private:
    friend class Interpreter;

    RunOutcome runLoaded(LoadResult loaded);
    bool initialiseGlobals();
    void releaseGlobals();
    bool allocateStack();
    void freeStack();
    bool popArgument(Tag wanted, Value& out);
    bool growStack(std::int64_t room);
    void storeResult(Value v);
    void invalidApplet(std::string_view what, std::uint32_t address);
    // Stops the applet; true only for the run's first error, which is the one reported.
    bool firstError();
    // Whether an indexed access of the array at a global cell or frame slot (the instruction's
    // operand) with element offset k falls outside it; reports the runtime error when it does.
    [[gnu::cold, gnu::noinline]] bool indexOutside(bool global, std::int64_t operand,
                                                   std::int64_t k, std::uint32_t address);
    // With a line table, the errors of a run are reported when the interpreter has stopped, so
    // that the position and the frames on the stack can go with them.
    bool defersReports() const { return m_lineTable.has_value() && m_interpreting; }
    void reportDeferred();

    // Declared first so that it is destroyed last: every string lives in it.
    MemoryPool m_valuePool;
    EngineHost& m_host;
    HandlerTable m_handlers;
    Applet m_applet;
    std::atomic<bool> m_runFlag{true};
    RunOutcome m_outcome = RunOutcome::NotLoaded;
    bool m_translation = true;
    std::uint64_t m_fallbacks = 0;
    // The most Values the operand stack may hold; 0 for no bound of its own.
    std::size_t m_stackLimit = stackLimitFromEnvironment() / sizeof(Value);

    // The operand stack: [m_stackBase, m_stackTop) in use, room up to m_stackEnd.
    Value* m_stackBase = nullptr;
    Value* m_stackTop = nullptr;
    Value* m_stackEnd = nullptr;
    Value m_result;
    std::optional<LineTable> m_lineTable;
    bool m_checkBounds = false;
    bool m_interpreting = false;
    struct DeferredReport {
        bool fatal = false;  // the fatal alert, else the runtime error procedure
        std::string message;
    };
    std::vector<DeferredReport> m_deferred;
    // Where the interpreter stopped: the address it would have run next and the frame pointer.
    std::uint32_t m_resumeAddress = 0;
    std::int32_t m_stopFrame = 0;

    // The address of the CallBI being run, named by the errors of a handler's arguments.
    std::uint32_t m_builtinAddress = 0;
};

}  // namespace zintra
