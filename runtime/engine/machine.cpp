// The machine's life around the interpreter: loading, global cells, the operand stack, the
// built-in argument and result calls, and the error paths.
#include "runtime/engine/machine.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/engine/conversions.h"
#include "runtime/engine/error_position.h"

namespace zintra {

namespace {

constexpr std::size_t kInitialStackValues = 512;

}  // namespace

Machine::Machine(EngineHost& host, const HandlerTable& handlers, std::size_t valuePoolLimit)
    : m_valuePool(valuePoolLimit), m_host(host), m_handlers(handlers) {}

Machine::~Machine() {
    freeStack();
    m_applet.release();
}

LoadResult Machine::load(const std::filesystem::path& path) {
    const LoadResult result = m_applet.load(path);
    if (result == LoadResult::OutOfMemory) m_host.fatalAlert("Fail to allocate memory");
    return result;
}

LoadResult Machine::load(std::span<const std::uint8_t> bytes) {
    const LoadResult result = m_applet.load(bytes);
    if (result == LoadResult::OutOfMemory) m_host.fatalAlert("Fail to allocate memory");
    return result;
}

RunOutcome Machine::runApplet(const std::filesystem::path& path) {
    m_host.debugOutput("ZNApplet Load\n");
    return runLoaded(load(path));
}

RunOutcome Machine::runApplet(std::span<const std::uint8_t> bytes) {
    m_host.debugOutput("ZNApplet Load\n");
    return runLoaded(load(bytes));
}

RunOutcome Machine::runLoaded(LoadResult loaded) {
    RunOutcome outcome = RunOutcome::NotLoaded;
    if (loaded == LoadResult::Loaded) {
        outcome = run();
    } else if (loaded == LoadResult::Refused) {
        runtimeError("Invalid applet: " + m_applet.refusal());
        outcome = RunOutcome::RuntimeError;
    } else if (loaded == LoadResult::OutOfMemory) {
        outcome = RunOutcome::OutOfMemory;
    }
    releaseGlobals();
    m_applet.release();
    m_host.debugOutput("ZNApplet Runtime Memory Released\n");
    m_host.debugOutput("ZNApplet Quits\n");
    return outcome;
}

bool Machine::initialiseGlobals() {
    std::span<Value> cells = m_applet.globalCells();
    std::size_t next = 0;
    for (std::size_t r = 0; r < m_applet.globalRecordCount(); ++r) {
        const GlobalRecord record = m_applet.globalRecord(r);
        if (!isValueType(record.type)) {
            invalidApplet("global record " + std::to_string(r) + " has the unknown type " +
                              std::to_string(record.type),
                          0);
            return false;
        }
        // A header that counts fewer cells than its records need gets only the cells it counts.
        const std::size_t n = record.size > 0 ? static_cast<std::size_t>(record.size) : 1;
        for (std::size_t i = 0; i < n && next < cells.size(); ++i, ++next) {
            const auto tag = static_cast<Tag>(record.type);
            if (tag == Tag::String) {
                char16_t* empty = newText(u"");
                if (!empty) return false;
                cells[next] = makeStringOwning(empty);
            } else {
                cells[next] = makeTagged(tag, 0);
            }
        }
    }
    return true;
}

// Cells that no record covers stay int 0, as the zero-filled block left them.
void Machine::releaseGlobals() {
    for (Value& cell : m_applet.globalCells()) {
        releaseValue(m_valuePool, cell);
        cell = makeInt(0);
    }
}

bool Machine::allocateStack() {
    freeStack();
    void* block = m_valuePool.allocate(kInitialStackValues * sizeof(Value));
    if (!block) {
        outOfMemory();
        return false;
    }
    m_stackBase = m_stackTop = static_cast<Value*>(block);
    m_stackEnd = m_stackBase + kInitialStackValues;
    return true;
}

std::size_t Machine::stackLimitFromEnvironment() {
    const char* text = std::getenv("ZINTRA_STACK_LIMIT");
    if (!text || !*text) return kDefaultStackLimit;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') return kDefaultStackLimit;
    return static_cast<std::size_t>(value);
}

// Doubles the stack until it has room for more Values; amortised, so deep recursion costs no
// reallocation per call. Failing at the stack's own bound or at the value pool's limit is the
// "Running out memory" end of a runaway applet.
bool Machine::growStack(std::int64_t room) {
    const std::size_t capacity = grownCapacity(room);
    if (capacity == 0 ||
        !moveStack(m_valuePool.reallocate(m_stackBase, capacity * sizeof(Value)), capacity)) {
        outOfMemory();
        return false;
    }
    return true;
}

// Grows the stack ahead of need only where that cannot be seen: within the stack's bound and
// with the value pool's limit well clear, so that not getting it reports nothing.
bool Machine::reserveStack(std::int64_t room) {
    const std::size_t capacity = grownCapacity(room);
    if (capacity == 0) return false;
    const std::size_t added =
        (capacity - static_cast<std::size_t>(m_stackEnd - m_stackBase)) * sizeof(Value);
    const std::size_t limit = m_valuePool.byteLimit();
    if (limit != 0 && m_valuePool.bytesTaken() + 2 * added > limit) return false;
    return moveStack(m_valuePool.reallocate(m_stackBase, capacity * sizeof(Value)), capacity);
}

// The capacity that gives `room` Values above the top, doubling; 0 past the stack's bound.
std::size_t Machine::grownCapacity(std::int64_t room) const {
    const auto height = static_cast<std::size_t>(m_stackTop - m_stackBase);
    std::size_t capacity = static_cast<std::size_t>(m_stackEnd - m_stackBase);
    const auto wanted = height + static_cast<std::size_t>(room);
    constexpr std::size_t kMostValues = std::size_t{1} << 40;  // beyond any pool limit
    const std::size_t most = m_stackLimit ? std::min(m_stackLimit, kMostValues) : kMostValues;
    if (wanted > most) return 0;
    while (capacity < wanted)
        capacity *= 2;
    return std::min(capacity, most);
}

bool Machine::moveStack(void* block, std::size_t capacity) {
    if (!block) return false;
    const auto height = m_stackTop - m_stackBase;
    m_stackBase = static_cast<Value*>(block);
    m_stackTop = m_stackBase + height;
    m_stackEnd = m_stackBase + capacity;
    return true;
}

// Values still on the stack are not released one by one: their strings go with the value pool.
void Machine::freeStack() {
    m_valuePool.release(m_stackBase);
    m_stackBase = m_stackTop = m_stackEnd = nullptr;
}

// The first error stops the applet and is the one reported: a built-in that goes on popping
// bad arguments after it raises no second alert.
void Machine::runtimeError(std::string_view message) {
    if (!firstError()) return;
    if (defersReports()) {
        m_deferred.push_back({false, std::string(message)});
        return;
    }
    m_host.runtimeError(message);
}

void Machine::runtimeErrorWithoutMessage() {
    if (!firstError()) return;
    m_host.runtimeError(std::nullopt);
}

bool Machine::firstError() {
    stop();
    if (m_outcome == RunOutcome::RuntimeError || m_outcome == RunOutcome::OutOfMemory) return false;
    m_outcome = RunOutcome::RuntimeError;
    return true;
}

void Machine::outOfMemory() {
    const bool first = isRunning();
    stop();
    m_outcome = RunOutcome::OutOfMemory;
    if (!first) return;
    if (defersReports())
        m_deferred.push_back({true, "Running out memory"});
    else
        m_host.fatalAlert("Running out memory");
}

// The first report gets the position; the stack is still as the failing instruction left it.
void Machine::reportDeferred() {
    std::vector<DeferredReport> reports = std::move(m_deferred);
    m_deferred.clear();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i == 0) {
            const std::span<const Value> stack(m_stackBase, m_stackTop);
            m_host.setErrorDetails(
                describeErrorPosition(*m_lineTable, stack, m_resumeAddress, m_stopFrame));
        }
        if (reports[i].fatal)
            m_host.fatalAlert(reports[i].message);
        else
            m_host.runtimeError(reports[i].message);
    }
}

bool Machine::indexOutside(bool global, std::int64_t operand, std::int64_t k,
                           std::uint32_t address) {
    const LineTable::Variable* variable = nullptr;
    if (global) {
        variable = m_lineTable->globalHolding(operand);
    } else if (const LineTable::Function* f = m_lineTable->functionAt(address)) {
        variable = LineTable::localAt(*f, operand);
    }
    if (!variable) return false;  // nothing known about it: no check
    const std::int64_t index = operand - variable->location + k;
    const std::int64_t count = variable->size > 0 ? variable->size : 1;
    if (index >= 0 && index < count) return false;
    const std::string what = variable->size > 0 ? "the array '" + variable->name + "' of " +
                                                      std::to_string(variable->size) + " elements"
                                                : "'" + variable->name + "', which is no array";
    runtimeError("Index " + std::to_string(index) + " is outside " + what);
    return true;
}

void Machine::invalidApplet(std::string_view what, std::uint32_t address) {
    runtimeError("Invalid applet: " + std::string(what) + " at code address " +
                 std::to_string(address));
}

char16_t* Machine::newText(std::u16string_view text) {
    char16_t* block = duplicateText(m_valuePool, text);
    if (!block) outOfMemory();
    return block;
}

bool Machine::popArgument(Tag wanted, Value& out) {
    if (m_stackTop == m_stackBase) {
        invalidApplet("a built-in takes more arguments than the stack holds", m_builtinAddress);
        return false;
    }
    out = *--m_stackTop;
    if (out.tag > Tag::String) {
        invalidApplet("a built-in argument is not a value", m_builtinAddress);
        return false;
    }
    if (!convertValue(m_valuePool, out, wanted)) {
        outOfMemory();
        return false;
    }
    return true;
}

// Each pop takes an argument of the wanted type straight off the stack; any other goes through
// the checks and the conversion of popArgument.
std::int32_t Machine::popInt() {
    if (m_stackTop != m_stackBase && isInt(m_stackTop[-1])) [[likely]]
        return asInt(*--m_stackTop);
    Value v;
    return popArgument(Tag::Int, v) ? asInt(v) : 0;
}

std::int8_t Machine::popChar() {
    if (m_stackTop != m_stackBase && isChar(m_stackTop[-1])) [[likely]]
        return asChar(*--m_stackTop);
    Value v;
    return popArgument(Tag::Char, v) ? asChar(v) : std::int8_t{0};
}

float Machine::popFloat() {
    Value v;
    return popArgument(Tag::Float, v) ? asFloat(v) : 0.0f;
}

OwnedString Machine::popString() {
    if (m_stackTop != m_stackBase && isString(m_stackTop[-1])) [[likely]]
        return OwnedString(m_valuePool, (--m_stackTop)->text);
    Value v;
    if (!popArgument(Tag::String, v)) return {};
    return OwnedString(m_valuePool, v.text);
}

OwnedString Machine::popStringToChange() {
    OwnedString s = popString();
    if (s.isNull() || !MemoryPool::isShared(s.data())) return s;
    char16_t* copy = duplicateText(m_valuePool, s.view());
    if (!copy) {
        outOfMemory();
        return {};
    }
    return OwnedString(m_valuePool, copy);
}

void Machine::storeResult(Value v) {
    releaseValue(m_valuePool, m_result);
    m_result = v;
}

void Machine::setResultNone() {
    storeResult(makeNone());
}
void Machine::setResultInt(std::int32_t i) {
    storeResult(makeInt(i));
}
void Machine::setResultChar(std::int8_t c) {
    storeResult(makeChar(c));
}
void Machine::setResultFloat(float f) {
    storeResult(makeFloat(f));
}
void Machine::setResultNullString() {
    storeResult(makeNullString());
}

void Machine::setResultString(std::u16string_view text) {
    char16_t* block = newText(text);
    storeResult(block ? makeStringOwning(block) : makeNone());
}

void Machine::setResultString(OwnedString&& text) {
    if (text.isNull()) {
        storeResult(makeNullString());
        return;
    }
    // The handler may have cut the text with a NUL.
    char16_t* fitted = fitText(m_valuePool, text.data());
    if (!fitted) {
        outOfMemory();
        storeResult(makeNone());
        return;
    }
    text.release();
    storeResult(makeStringOwning(fitted));
}

}  // namespace zintra
