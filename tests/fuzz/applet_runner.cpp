// The harmless machine of the applet fuzz targets and its watchdog.
#include "tests/fuzz/applet_runner.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/engine/machine.h"
#include "runtime/lib/math.h"
#include "runtime/lib/strings.h"
#include "tests/support/recording_host.h"

namespace zintra::fuzz {
namespace {

// Long enough for every seed to end by itself, short enough that a corpus full of endless loops
// still runs hundreds of inputs a second.
constexpr std::chrono::milliseconds kRunBudget{10};

// Far below libFuzzer's memory limit, so that a runaway applet ends through the engine's own
// "Running out memory" path instead of being reported as an out-of-memory finding. With 64 MiB
// the process, sanitizer quarantine included, came within sight of that limit on a grown corpus.
constexpr std::size_t kValuePoolLimit = 16u * 1024 * 1024;

// Pops the row's declared arguments as a handler would, so that the stack is used exactly as
// with the real built-in; the row comes from the Machine's current CallBI.
void recordCall(Machine& machine, int row) {
    const BuiltinEntry& entry = kBuiltins[row];
    for (int i = entry.argCount - 1; i >= 0; --i) {
        switch (entry.argTypes[i]) {
            case ValueType::Int:
                machine.popInt();
                break;
            case ValueType::Char:
                machine.popChar();
                break;
            case ValueType::Float:
                machine.popFloat();
                break;
            case ValueType::String:
                machine.popString();
                break;
        }
    }
    machine.setResultInt(0);
}

// A handler has no argument that names its row, so each recorder is a template instance.
template <int Row>
void recorder(Machine& machine) {
    recordCall(machine, Row);
}

template <int... Rows>
HandlerTable recordersFor(std::integer_sequence<int, Rows...>) {
    return HandlerTable{&recorder<Rows>...};
}

HandlerTable makeHarmlessTable() {
    HandlerTable table = recordersFor(std::make_integer_sequence<int, kBuiltinCount>{});
    const HandlerTable engine = makeEngineHandlerTable();
    table[kVacantBuiltin] = engine[kVacantBuiltin];
    registerStringBuiltins(table);
    registerMathBuiltins(table);
    return table;
}

// The harmless table without the clock: two runs a moment apart must read the same time.
HandlerTable makeRepeatableTable() {
    HandlerTable table = makeHarmlessTable();
    const HandlerTable recorders = recordersFor(std::make_integer_sequence<int, kBuiltinCount>{});
    for (const std::string_view name :
         {"getyear", "getmonth", "getday", "gethour", "getmin", "getsec"}) {
        const int row = findBuiltin(name);
        table[static_cast<std::size_t>(row)] = recorders[static_cast<std::size_t>(row)];
    }
    return table;
}

// One thread for the whole fuzzing run: starting a thread per input would cost more than most
// inputs take to run.
class Watchdog {
  public:
    Watchdog() : m_thread([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void arm(Machine& machine) {
        {
            std::lock_guard lock(m_mutex);
            m_machine = &machine;
            m_deadline = std::chrono::steady_clock::now() + kRunBudget;
        }
        m_wake.notify_one();
    }

    // After this returns the watchdog no longer holds the machine, so it may be destroyed.
    void disarm() {
        std::lock_guard lock(m_mutex);
        m_machine = nullptr;
    }

  private:
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_machine) {
                m_wake.wait(lock);
                continue;
            }
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_machine &&
                std::chrono::steady_clock::now() >= m_deadline) {
                m_machine->stop();
                m_machine = nullptr;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Machine* m_machine = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_quit = false;
    std::thread m_thread;
};

struct RunRecord {
    RunOutcome outcome = RunOutcome::NotLoaded;
    std::vector<std::string> messages;
    std::vector<Value> globals;         // strings as they were, until the machine is gone
    std::vector<std::u16string> texts;  // the strings' texts, in the order of the globals
};

RunRecord runOnce(std::span<const std::uint8_t> applet, bool translated, Watchdog& watchdog) {
    static const HandlerTable handlers = makeRepeatableTable();
    test::RecordingHost host;
    host.state().seedRandom(1);
    Machine machine(host, handlers, kValuePoolLimit);
    machine.setTranslation(translated);
    RunRecord record;
    if (machine.load(applet) != LoadResult::Loaded) return record;
    watchdog.arm(machine);
    record.outcome = machine.run();
    watchdog.disarm();
    record.messages = host.messages;
    for (const Value& cell : machine.globals()) {
        record.globals.push_back(cell);
        record.texts.emplace_back(isString(cell) ? asText(cell) : std::u16string_view{});
    }
    return record;
}

// Cells agree when their tags and payloads do; strings by their text.
bool sameCells(const RunRecord& a, const RunRecord& b) {
    if (a.globals.size() != b.globals.size() || a.texts != b.texts) return false;
    for (std::size_t i = 0; i < a.globals.size(); ++i) {
        const Value& x = a.globals[i];
        const Value& y = b.globals[i];
        if (x.tag != y.tag) return false;
        if (isString(x)) {
            if ((x.text == nullptr) != (y.text == nullptr)) return false;
        } else if (std::memcmp(&x.i, &y.i, sizeof x.i) != 0) {
            return false;
        }
    }
    return true;
}

bool endedByItself(RunOutcome outcome) {
    return outcome == RunOutcome::Halted || outcome == RunOutcome::RuntimeError;
}

}  // namespace

void runBothWaysAndCompare(std::span<const std::uint8_t> applet) {
    static Watchdog watchdog;
    const RunRecord translated = runOnce(applet, true, watchdog);
    const RunRecord plain = runOnce(applet, false, watchdog);
    if (!endedByItself(translated.outcome) || !endedByItself(plain.outcome)) return;
    if (translated.outcome != plain.outcome || translated.messages != plain.messages ||
        !sameCells(translated, plain)) {
        std::fprintf(stderr, "translated and plain runs disagree: outcomes %d and %d\n",
                     static_cast<int>(translated.outcome), static_cast<int>(plain.outcome));
        for (const std::string& m : translated.messages)
            std::fprintf(stderr, "  translated: %s\n", m.c_str());
        for (const std::string& m : plain.messages)
            std::fprintf(stderr, "  plain: %s\n", m.c_str());
        std::abort();
    }
}

void loadAndRun(std::span<const std::uint8_t> applet) {
    static const HandlerTable handlers = makeHarmlessTable();
    static Watchdog watchdog;
    test::RecordingHost host;
    Machine machine(host, handlers, kValuePoolLimit);
    if (machine.load(applet) != LoadResult::Loaded) return;
    watchdog.arm(machine);
    machine.run();
    watchdog.disarm();
}

}  // namespace zintra::fuzz
