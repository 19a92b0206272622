// The wave built-in's modes over a sound output, and the names of beep's event sounds.
#include "runtime/lib/sound.h"

#include <chrono>

namespace zintra {

namespace {

// How often a waiting wave looks whether the runtime has stopped.
constexpr std::chrono::milliseconds kWaitSlice{20};

}  // namespace

WaveMode waveModeOf(std::int32_t flags) {
    switch (flags) {
        case 0:
            return WaveMode::PlayAndWait;
        case 1:
            return WaveMode::PlayAndReturn;
        case 2:
            return WaveMode::Loop;
        case 3:
            return WaveMode::PlayIfQuiet;
        default:
            return WaveMode::Stop;
    }
}

std::string_view beepEventName(std::int32_t kind) {
    switch (kind) {
        case 1:
            return "dialog-information";
        case 2:
            return "dialog-warning";
        case 3:
            return "dialog-error";
        default:
            return "bell";
    }
}

Sounds::Sounds(std::unique_ptr<SoundOutput> output) : m_output(std::move(output)) {}

Sounds::~Sounds() {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_endedSignal.notify_all();
    if (m_looper.joinable()) m_looper.join();
}

bool Sounds::playing() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

int Sounds::wave(const std::string& path, WaveMode mode, const std::function<bool()>& keepWaiting) {
    std::unique_lock lock(m_mutex);
    if (mode == WaveMode::Stop) {
        lock.unlock();
        stop();
        return 1;
    }
    // The platform plays one sound at a time: a new one replaces ours, except in the mode that
    // refuses while one plays.
    if (mode == WaveMode::PlayIfQuiet && m_playing) return 0;
    if (!start(lock, path, mode == WaveMode::Loop)) return 0;
    if (mode == WaveMode::PlayAndWait || mode == WaveMode::PlayIfQuiet) {
        const std::uint64_t mine = m_generation;
        while (m_playing && m_generation == mine && keepWaiting())
            m_endedSignal.wait_for(lock, kWaitSlice);
    }
    return 1;
}

void Sounds::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_playing) return;
        m_playing = false;
        m_looping = false;
        ++m_generation;
    }
    m_output->stopFile();
    m_endedSignal.notify_all();
}

bool Sounds::start(std::unique_lock<std::mutex>& lock, const std::string& path, bool loop) {
    const bool replacing = m_playing;
    const std::uint64_t generation = ++m_generation;
    // Marked as playing before it starts, so that the end of a very short sound is not lost;
    // the end of the sound it replaces carries an older generation and is ignored.
    m_playing = true;
    m_looping = loop;
    m_loopPath = path;
    if (loop && !m_looper.joinable()) m_looper = std::thread(&Sounds::restartLoops, this);
    // The output may report an end at once: never call it locked.
    lock.unlock();
    if (replacing) m_output->stopFile();
    const bool started = m_output->playFile(path, [this, generation] { ended(generation); });
    lock.lock();
    if (!started && m_generation == generation) {
        m_playing = false;
        m_looping = false;
    }
    return started;
}

void Sounds::ended(std::uint64_t generation) {
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || !m_playing) return;
        if (m_looping)
            m_restartDue = true;
        else
            m_playing = false;
    }
    m_endedSignal.notify_all();
}

void Sounds::restartLoops() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_endedSignal.wait(lock, [this] { return m_closing || m_restartDue; });
        if (m_closing) return;
        m_restartDue = false;
        if (!m_looping) continue;
        const std::uint64_t generation = ++m_generation;
        const std::string path = m_loopPath;
        lock.unlock();
        const bool started = m_output->playFile(path, [this, generation] { ended(generation); });
        lock.lock();
        if (!started && m_generation == generation) {
            m_playing = false;
            m_looping = false;
            m_endedSignal.notify_all();
        }
    }
}

}  // namespace zintra
