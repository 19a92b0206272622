// Event translation and the event built-ins.
#include "runtime/lib/events.h"

#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"

namespace zintra {

namespace {

constexpr int kPenDown = 4;
constexpr int kKeyUp = 9;
// What getc returns once standard input has ended in console mode: no key code has these bits.
constexpr std::int8_t kEndOfInput = -1;

void setPen(EventState& state, std::uint32_t lParam) {
    state.penX = static_cast<std::uint16_t>(lParam & 0xFFFF);
    state.penY = static_cast<std::uint16_t>(lParam >> 16);
}

// The code of one message, with its change of the event state; nullopt for a close or quit,
// which ends the runtime and leaves the last code as it was.
std::optional<int> translate(Machine& machine, Host& host, const QueuedMessage& m) {
    EventState& state = host.events();
    switch (m.number) {
        case message::kCommand:
            return 8;
        case message::kPaint:
            return 7;
        case message::kClose:
        case message::kQuit:
            machine.runtimeErrorWithoutMessage();
            return std::nullopt;
        case message::kKeyDown:
            state.key = static_cast<std::uint16_t>(m.wParam);
            return 10;
        case message::kKeyUp:
            state.key = static_cast<std::uint16_t>(m.wParam);
            return 9;
        case message::kChar:
            state.key = static_cast<std::uint16_t>(m.wParam);
            return 1;
        case message::kTimer:
            state.timerId = m.wParam;
            return 11;
        case message::kMouseMove:
            setPen(state, m.lParam);
            return 2;
        case message::kLButtonDown:
            setPen(state, m.lParam);
            return 4;
        case message::kLButtonUp:
            setPen(state, m.lParam);
            return 5;
        case message::kLButtonDblClk:
            setPen(state, m.lParam);
            return 6;
        case message::kHibernate:
            host.lowMemory();
            return 3;
        default:
            return static_cast<int>(m.number);
    }
}

// The oldest event, waiting for one if asked. A wait lets typed keys in (the caller ends that
// with waitForKeys(false)); it ends with nothing taken when the run flag is cleared and, for
// untilInputEnds, when no typed key can come any more.
std::optional<QueuedMessage> nextMessage(Machine& machine, bool wait, bool untilInputEnds) {
    Host& host = Host::of(machine);
    if (!wait) return host.queue().take();
    host.flushConsole();
    host.waitForKeys(untilInputEnds ? Host::KeyWait::Key : Host::KeyWait::Event);
    return host.queue().waitAndTake([&] {
        return machine.isRunning() && !(untilInputEnds && host.typedInputEnded());
    });
}

// One step of the event translation: update the event state from the message and return the
// last event code.
int translateEvent(Machine& machine, const QueuedMessage& m) {
    Host& host = Host::of(machine);
    EventState& state = host.events();
    if (const std::optional<int> code = translate(machine, host, m)) state.lastEvent = *code;
    return state.lastEvent;
}

// Events until one has the wanted code (true), or the run flag is cleared (true), or, for
// untilInputEnds, the queue is empty and no typed key can come any more (false).
bool waitForCode(Machine& machine, int wanted, bool untilInputEnds) {
    bool found = true;
    while (machine.isRunning()) {
        const std::optional<QueuedMessage> m = nextMessage(machine, true, untilInputEnds);
        if (!m) {
            found = !(untilInputEnds && Host::of(machine).typedInputEnded());
            if (!found) break;
            continue;
        }
        if (translateEvent(machine, *m) == wanted) break;
    }
    Host::of(machine).waitForKeys(Host::KeyWait::None);
    return found;
}

// With wait, a cleared run flag ends the wait and the last event code comes back without
// anything taken; without, an empty queue gives 0. The end of standard input does not end the
// wait: a loop that waits for timers goes on.
void eventHandler(Machine& machine) {
    const bool wait = machine.popInt() != 0;
    const std::optional<QueuedMessage> m = nextMessage(machine, wait, false);
    if (wait) Host::of(machine).waitForKeys(Host::KeyWait::None);
    if (m)
        machine.setResultInt(translateEvent(machine, *m));
    else
        machine.setResultInt(wait ? Host::of(machine).events().lastEvent : 0);
}

void keyHandler(Machine& machine) {
    machine.setResultChar(static_cast<std::int8_t>(Host::of(machine).events().key & 0xFF));
}

void penXHandler(Machine& machine) {
    machine.setResultInt(Host::of(machine).events().penX);
}

void penYHandler(Machine& machine) {
    machine.setResultInt(Host::of(machine).events().penY);
}

void commandIdHandler(Machine& machine) {
    machine.setResultInt(static_cast<std::int32_t>(Host::of(machine).events().commandId));
}

void waitpHandler(Machine& machine) {
    waitForCode(machine, kPenDown, false);
    machine.setResultInt(1);
}

// At the end of standard input getc returns at once instead of waiting for a key that cannot come.
void getcHandler(Machine& machine) {
    if (!waitForCode(machine, kKeyUp, true)) {
        machine.setResultChar(kEndOfInput);
        return;
    }
    machine.setResultChar(static_cast<std::int8_t>(Host::of(machine).events().key & 0xFF));
}

void settimerHandler(Machine& machine) {
    const std::int32_t ms = machine.popInt();
    const std::int32_t id = machine.popInt();
    machine.setResultInt(Host::of(machine).setTimer(id, ms));
}

void timeridHandler(Machine& machine) {
    machine.setResultInt(static_cast<std::int32_t>(Host::of(machine).events().timerId));
}

void killtimerHandler(Machine& machine) {
    const std::int32_t id = machine.popInt();
    machine.setResultInt(Host::of(machine).killTimer(id));
}

void posteventHandler(Machine& machine) {
    const std::int32_t number = machine.popInt();
    Host::of(machine).queue().push({static_cast<std::uint32_t>(number), 0, 0});
    machine.setResultNone();
}

void screenxHandler(Machine& machine) {
    machine.setResultInt(Host::of(machine).screenWidth());
}

void screenyHandler(Machine& machine) {
    machine.setResultInt(Host::of(machine).screenHeight());
}

}  // namespace

void registerEventBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("event"), &eventHandler},
                            {builtinIndex("key"), &keyHandler},
                            {builtinIndex("mousex"), &penXHandler},
                            {builtinIndex("mousey"), &penYHandler},
                            {builtinIndex("penx"), &penXHandler},
                            {builtinIndex("peny"), &penYHandler},
                            {builtinIndex("menu"), &commandIdHandler},
                            {builtinIndex("guiid"), &commandIdHandler},
                            {builtinIndex("waitp"), &waitpHandler},
                            {builtinIndex("getc"), &getcHandler},
                            {builtinIndex("settimer"), &settimerHandler},
                            {builtinIndex("timerid"), &timeridHandler},
                            {builtinIndex("killtimer"), &killtimerHandler},
                            {builtinIndex("postevent"), &posteventHandler},
                            {builtinIndex("screenx"), &screenxHandler},
                            {builtinIndex("screeny"), &screenyHandler},
                        });
}

}  // namespace zintra
