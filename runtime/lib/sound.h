// The runtime's sounds: the wave built-in's modes over the platform's sound output (libcanberra
// in znrun, a recording stand-in in the tests), keeping track of the one sound of ours that may
// be playing; and beep's event names.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sound_output.h"

namespace zintra {

// The wave built-in's flag values.
enum class WaveMode { PlayAndWait, PlayAndReturn, Loop, PlayIfQuiet, Stop };
WaveMode waveModeOf(std::int32_t flags);

// beep's kinds: 1 information, 2 warning, 3 error, anything else the default beep.
std::string_view beepEventName(std::int32_t kind);

class Sounds {
  public:
    explicit Sounds(std::unique_ptr<SoundOutput> output);
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    bool playEvent(std::string_view name) { return m_output->playEvent(name); }
    // The wave built-in's work after its argument checks. keepWaiting is asked now and then
    // while a mode waits for the end of the sound; it returns false when the runtime stops,
    // which ends the wait (the sound goes on to its end). The result is nonzero when the sound
    // started (for Stop: always 1, as the platform's call without a file succeeds).
    int wave(const std::string& path, WaveMode mode, const std::function<bool()>& keepWaiting);
    // Stops our sound, as the runtime's end does.
    void stop();
    bool playing() const;

  private:
    bool start(std::unique_lock<std::mutex>& lock, const std::string& path, bool loop);
    void ended(std::uint64_t generation);
    void restartLoops();

    std::unique_ptr<SoundOutput> m_output;
    mutable std::mutex m_mutex;
    std::condition_variable m_endedSignal;
    bool m_playing = false;
    bool m_looping = false;
    std::string m_loopPath;
    // Each start gets a new generation, so that the end of a cancelled sound is told apart from
    // the end of the one that replaced it.
    std::uint64_t m_generation = 0;
    // A looping sound is started again from this thread (made with the first loop), never from
    // inside the output's own end notification.
    bool m_restartDue = false;
    bool m_closing = false;
    std::thread m_looper;
};

}  // namespace zintra
