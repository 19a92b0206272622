// The platform's sound service: the desktop's event sounds and sound files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zintra {

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Plays a sound of the desktop's sound theme by its event name ("dialog-warning"), without
    // waiting; false when there is no sound service or no such sound.
    virtual bool playEvent(std::string_view name) = 0;
    // Starts playing the file and returns at once; onEnd runs (on any thread) when it has ended
    // or was cancelled, unless the start failed, which returns false.
    virtual bool playFile(const std::string& path, std::function<void()> onEnd) = 0;
    // Cancels the file sound that is playing, if any.
    virtual void stopFile() = 0;
};

// A SoundOutput on libcanberra; without a sound server or card every call fails quietly.
std::unique_ptr<SoundOutput> makeDesktopSoundOutput();

}  // namespace zintra
