// Event translation and the event built-ins.
#include "runtime/lib/events.h"

#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"

namespace zintra {

namespace {

constexpr int kPenDown = 4;
constexpr int kKeyUp = 9;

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

// One step of the event translation: take the oldest event (waiting for one if asked), update
// the event state and return its code. With wait, a cleared run flag ends the wait and the
// last event code comes back without anything taken; without, an empty queue gives 0.
int takeEvent(Machine& machine, bool wait) {
    Host& host = Host::of(machine);
    EventState& state = host.events();
    if (wait) host.flushConsole();
    const std::optional<QueuedMessage> m =
        wait ? host.queue().waitAndTake([&] { return machine.isRunning(); }) : host.queue().take();
    if (!m) return wait ? state.lastEvent : 0;
    if (const std::optional<int> code = translate(machine, host, *m)) state.lastEvent = *code;
    return state.lastEvent;
}

// Events until one has the wanted code or the run flag is cleared.
void waitForCode(Machine& machine, int wanted) {
    while (machine.isRunning())
        if (takeEvent(machine, true) == wanted) return;
}

void eventHandler(Machine& machine) {
    const bool wait = machine.popInt() != 0;
    machine.setResultInt(takeEvent(machine, wait));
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
    waitForCode(machine, kPenDown);
    machine.setResultInt(1);
}

void getcHandler(Machine& machine) {
    waitForCode(machine, kKeyUp);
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
