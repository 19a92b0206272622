// Standard input's buffer, its reading thread, and typed characters as key events.
#include "runtime/host/standard_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/host/terminal_mode.h"
#include "runtime/host/virtual_keys.h"

namespace zintra {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Three messages a character, four for one outside the Basic Multilingual Plane.
constexpr int kMessagesPerCharacter = 4;

struct Decoded {
    char32_t c = 0;
    std::size_t length = 0;  // 0: the bytes end inside a character
};

// The first UTF-8 character of bytes; a byte that cannot start or continue one is U+FFFD on its
// own. At the end of the input an unfinished character is U+FFFD as well.
Decoded decodeFirst(const std::string& bytes, bool atEnd) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4) return {kReplacement, 1};
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return atEnd ? Decoded{kReplacement, i} : Decoded{};
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {kReplacement, i};
        c = (c << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kReplacement, length};
    return {c, length};
}

void pushCharacter(EventQueue& queue, char32_t c) {
    const std::uint32_t key = virtualKeyOfCharacter(c);
    queue.push({message::kKeyDown, key, 0});
    if (c == U'\n' || c == U'\r') {
        queue.push({message::kChar, 13, 0});
    } else if (c == 0x7F) {
        queue.push({message::kChar, 8, 0});
    } else if (c >= 0x10000) {
        queue.push({message::kChar, 0xD800 + ((c - 0x10000) >> 10), 0});
        queue.push({message::kChar, 0xDC00 + ((c - 0x10000) & 0x3FF), 0});
    } else {
        queue.push({message::kChar, static_cast<std::uint32_t>(c), 0});
    }
    queue.push({message::kKeyUp, key, 0});
}

}  // namespace

StandardInput::StandardInput(int fd, EventQueue& queue) : m_fd(fd), m_queue(queue) {
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) m_wakePipe[0] = m_wakePipe[1] = -1;
}

StandardInput::~StandardInput() {
    stop();
    if (m_reader.joinable()) m_reader.join();
    for (int fd : m_wakePipe)
        if (fd >= 0) close(fd);
    restoreTerminalMode();
}

void StandardInput::startReader() {
    std::call_once(m_readerStarted,
                   [this] { m_reader = std::thread(&StandardInput::readLoop, this); });
}

std::string StandardInput::readLine(std::size_t keptBytes) {
    startReader();
    std::unique_lock lock(m_mutex);
    m_linesAsked = true;
    ++m_lineReaders;
    m_changed.notify_all();
    std::string line;
    bool cut = false;
    for (;;) {
        const std::size_t end = m_bytes.find('\n');
        const std::size_t taken = end == std::string::npos ? m_bytes.size() : end;
        // Long lines are cut as they come in, so that an endless one costs no memory.
        const std::size_t room = keptBytes - std::min(keptBytes, line.size());
        line.append(m_bytes, 0, std::min(taken, room));
        cut = cut || taken > room;
        m_bytes.erase(0, end == std::string::npos ? taken : end + 1);
        if (end != std::string::npos || m_endSeen || m_stopping) break;
        m_changed.wait(lock);
    }
    --m_lineReaders;
    m_drained = m_endSeen && m_bytes.empty();
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void StandardInput::setWaitingForKeys(bool waiting, bool forKey) {
    {
        std::lock_guard lock(m_mutex);
        if (waiting && !forKey && m_linesAsked) return;
    }
    if (waiting) {
        startReader();
        enterKeyMode(m_fd);
    }
    {
        std::lock_guard lock(m_mutex);
        m_waitingForKeys = waiting;
        if (waiting) feedKeyLocked();
    }
    m_changed.notify_all();
    if (!waiting) restoreTerminalMode();
}

void StandardInput::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    wakeReader();
}

void StandardInput::wakeReader() {
    if (m_wakePipe[1] >= 0) (void)write(m_wakePipe[1], "", 1);
}

bool StandardInput::needsBytesLocked() const {
    if (m_endSeen) return false;
    if (m_lineReaders > 0) return m_bytes.find('\n') == std::string::npos;
    return m_waitingForKeys && (m_bytes.empty() || decodeFirst(m_bytes, false).length == 0);
}

// One character into an empty queue while the applet waits for keys and no line is asked for:
// what stays buffered is still there for the next gets.
void StandardInput::feedKeyLocked() {
    if (!m_waitingForKeys || m_lineReaders > 0 || m_bytes.empty()) return;
    if (m_queue.count() != 0) return;
    const Decoded d = decodeFirst(m_bytes, m_endSeen);
    if (d.length == 0) return;
    m_bytes.erase(0, d.length);
    pushCharacter(m_queue, d.c);
    static_assert(kMessagesPerCharacter <= EventQueue::kCapacity);
    m_drained = m_endSeen && m_bytes.empty();
}

void StandardInput::readLoop() {
    char chunk[4096];
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || needsBytesLocked(); });
            if (m_stopping) return;
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (poll(fds, m_wakePipe[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            fds[0].revents = POLLERR;
        if (fds[1].revents != 0) {
            while (read(m_wakePipe[0], chunk, sizeof chunk) > 0) {
            }
            continue;
        }
        if (fds[0].revents == 0) continue;
        const ssize_t n = read(m_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        {
            std::lock_guard lock(m_mutex);
            if (n > 0)
                m_bytes.append(chunk, static_cast<std::size_t>(n));
            else
                m_endSeen = true;
            m_drained = m_endSeen && m_bytes.empty();
            feedKeyLocked();
        }
        m_changed.notify_all();
        // A getc waiting on the queue looks at the end of the input again.
        m_queue.wake();
    }
}

}  // namespace zintra
