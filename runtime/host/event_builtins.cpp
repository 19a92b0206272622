// Event translation and the event built-ins.
#include "runtime/host/event_builtins.h"

#include "runtime/engine/machine.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"

namespace zintra {

namespace {

// The code that translate gives a left-button press; waitp waits until takeEvent returns it.
constexpr int kPenDown = 4;
// The code that translate gives a key release; getc waits for it rather than for the key press
// (10) or the character (1).
constexpr int kKeyUp = 9;

// The low 16 bits of lParam are the x coordinate and the high 16 bits the y; for example,
// 0x00200010 gives penX 16 and penY 32.
void setPen(EventState& state, std::uint32_t lParam) {
    state.penX = static_cast<std::uint16_t>(lParam & 0xFFFF);
    state.penY = static_cast<std::uint16_t>(lParam >> 16);
}

// The code of one message, with its change of the event state; nullopt for a close or quit,
// which ends the runtime and leaves the last code as it was.
std::optional<int> translate(HostRuntime& runtime, const QueuedMessage& m) {
    EventState& state = runtime.events();
    // Each key message stores wParam as the key, each pen message stores the position, and the
    // timer message stores its id. All other state is left as it was, so key, penx and timerid
    // keep reporting the last such event.
    switch (m.number) {
        case message::kCommand:
            return 8;
        case message::kPaint:
            return 7;
        case message::kClose:
        case message::kQuit:
            // Stops the machine without a message, so takeEvent's wait and waitForCode's loop end
            // once their run check sees it.
            runtime.machine().runtimeErrorWithoutMessage();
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
            runtime.lowMemory();
            return 3;
        default:
            // Any other number, such as one pushed by postevent, comes back as its own code,
            // unless it equals one of the message numbers handled above.
            return static_cast<int>(m.number);
    }
}

// Events until one has the wanted code or the run flag is cleared.
void waitForCode(HostRuntime& runtime, int wanted) {
    // If the run flag is cleared, this returns without the wanted code, and the caller reports
    // whatever the event state then holds.
    while (runtime.machine().isRunning())
        if (takeEvent(runtime, true) == wanted) return;
}

void eventHandler(Machine& machine) {
    // Any nonzero argument waits for an event; zero polls, and an empty queue gives 0.
    const bool wait = machine.popInt() != 0;
    machine.setResultInt(takeEvent(HostRuntime::of(machine), wait));
}

void keyHandler(Machine& machine) {
    // Only the low byte of the key is returned, as a signed char; for example, key 0xE9 gives -23.
    machine.setResultChar(static_cast<std::int8_t>(HostRuntime::of(machine).events().key & 0xFF));
}

void penXHandler(Machine& machine) {
    machine.setResultInt(HostRuntime::of(machine).events().penX);
}

void penYHandler(Machine& machine) {
    machine.setResultInt(HostRuntime::of(machine).events().penY);
}

void commandIdHandler(Machine& machine) {
    machine.setResultInt(static_cast<std::int32_t>(HostRuntime::of(machine).events().commandId));
}

void waitpHandler(Machine& machine) {
    // The result is 1 whether a press arrived or the run ended, and the pen position is the one
    // the last pen message stored.
    waitForCode(HostRuntime::of(machine), kPenDown);
    machine.setResultInt(1);
}

void getcHandler(Machine& machine) {
    HostRuntime& runtime = HostRuntime::of(machine);
    waitForCode(runtime, kKeyUp);
    machine.setResultChar(static_cast<std::int8_t>(runtime.events().key & 0xFF));
}

// The arguments come off in reverse order: the interval first, then the id.
void settimerHandler(Machine& machine) {
    const std::int32_t ms = machine.popInt();
    const std::int32_t id = machine.popInt();
    HostRuntime& runtime = HostRuntime::of(machine);
    int result = 0;
    // The lambda writes result through a reference capture, and result is read right after the
    // call, so send must finish running it on the UI thread before it returns.
    runtime.bridge().send([&] { result = runtime.window().setAppletTimer(id, ms); });
    machine.setResultInt(result);
}

void timeridHandler(Machine& machine) {
    machine.setResultInt(static_cast<std::int32_t>(HostRuntime::of(machine).events().timerId));
}

void killtimerHandler(Machine& machine) {
    const std::int32_t id = machine.popInt();
    HostRuntime& runtime = HostRuntime::of(machine);
    int result = 0;
    runtime.bridge().send([&] { result = runtime.window().killAppletTimer(id); });
    machine.setResultInt(result);
}

void posteventHandler(Machine& machine) {
    const std::int32_t number = machine.popInt();
    // wParam and lParam are zero, so a posted number changes none of the key, pen or timer state
    // when it is taken.
    HostRuntime::of(machine).queue().push({static_cast<std::uint32_t>(number), 0, 0});
    machine.setResultNone();
}

void screenxHandler(Machine& machine) {
    machine.setResultInt(HostRuntime::of(machine).screenSize().width());
}

void screenyHandler(Machine& machine) {
    machine.setResultInt(HostRuntime::of(machine).screenSize().height());
}

}  // namespace

int takeEvent(HostRuntime& runtime, bool wait) {
    EventState& state = runtime.events();
    Machine& machine = runtime.machine();
    // Before waiting, whatever the applet printed is flushed, so the user sees it while the applet
    // blocks.
    if (wait) runtime.frontend().flushConsole();
    const std::optional<QueuedMessage> m =
        wait ? runtime.queue().waitAndTake([&] { return machine.isRunning(); })
             : runtime.queue().take();
    // No message means either an empty queue when polling (0) or a wait ended by the run flag (the
    // last code, unchanged).
    if (!m) return wait ? state.lastEvent : 0;
    // A close or quit leaves lastEvent as it was, so it is the previous code that comes back.
    if (const std::optional<int> code = translate(runtime, *m)) state.lastEvent = *code;
    return state.lastEvent;
}

void registerEventBuiltins(HandlerTable& table) {
    // Some names share one handler: mousex and penx, mousey and peny, and menu and guiid read the
    // same state.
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
