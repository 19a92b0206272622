// A sound output for the tests: it plays nothing, records what it was asked, and ends a file
// sound when the test says so.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_output.h"

namespace zintra::test {

class FakeSoundOutput : public SoundOutput {
  public:
    bool playEvent(std::string_view name) override {
        std::lock_guard lock(m_mutex);
        events.emplace_back(name);
        return available;
    }
    bool playFile(const std::string& path, std::function<void()> onEnd) override {
        std::lock_guard lock(m_mutex);
        files.push_back(path);
        if (!available) return false;
        m_onEnd = std::move(onEnd);
        return true;
    }
    void stopFile() override { finish(true); }

    // The file sound that is playing comes to its end, as the platform reports it.
    void finish(bool stopped = false) {
        std::function<void()> onEnd;
        {
            std::lock_guard lock(m_mutex);
            if (stopped) ++stops;
            onEnd = std::exchange(m_onEnd, nullptr);
        }
        if (onEnd) onEnd();
    }
    bool filePlaying() const {
        std::lock_guard lock(m_mutex);
        return m_onEnd != nullptr;
    }

    bool available = true;  // false: no sound service, every call fails
    std::vector<std::string> events;
    std::vector<std::string> files;
    int stops = 0;

  private:
    mutable std::mutex m_mutex;
    std::function<void()> m_onEnd;
};

}  // namespace zintra::test
