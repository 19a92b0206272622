// Console mode's one owner of standard input. It serves two kinds of reader from one buffer:
// lines for gets and the prompts, and, while the applet waits for an event and no line is
// asked for, typed characters as key events (key down, character, key up), one character at a
// time and only into an empty queue, so that what gets will read is never turned into keys
// ahead of time. A thread reads, and only while someone wants bytes (it starts when someone first
// does); it blocks in poll() and never spins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/lib/event_queue.h"

namespace zintra {

class StandardInput {
  public:
    StandardInput(int fd, EventQueue& queue);
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // One line without its line end ("\r\n" or "\n"), UTF-8, at most keptBytes of it kept (the
    // rest is read and dropped); at the end of the input what is left, possibly empty. Returns
    // the empty line at once after stop().
    std::string readLine(std::size_t keptBytes);
    // The applet waits for an event (waiting true; forKey when it waits for a key with getc) or
    // has stopped waiting. While it waits, typed characters become key events and a terminal
    // passes keys as they are pressed; after the first line asked for, only waits for a key do.
    void setWaitingForKeys(bool waiting, bool forKey);
    // Standard input has ended and every character of it has gone into the queue.
    bool ended() const { return m_drained.load(); }
    // Ends waits for lines and the reading thread's work; what is buffered stays unread.
    void stop();

  private:
    void startReader();
    void readLoop();
    bool needsBytesLocked() const;
    void feedKeyLocked();
    void wakeReader();

    int m_fd;
    EventQueue& m_queue;
    int m_wakePipe[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_bytes;  // read, not yet given out
    bool m_endSeen = false;
    bool m_stopping = false;
    int m_lineReaders = 0;
    bool m_waitingForKeys = false;
    bool m_linesAsked = false;  // a line was asked for: event waits leave the input alone
    std::atomic<bool> m_drained{false};
    // Started by the first wish for bytes: most runs never read their input and need no thread.
    std::once_flag m_readerStarted;
    std::thread m_reader;
};

}  // namespace zintra
