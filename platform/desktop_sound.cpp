// The desktop's sound service through libcanberra.
#include <canberra.h>

#include <cstdlib>

#include "platform/sound_output.h"

namespace zintra {

namespace {

// The id of our one file sound, by which it is cancelled.
constexpr std::uint32_t kFileSoundId = 1;

struct PendingEnd {
    std::function<void()> onEnd;
};

void finished(ca_context*, std::uint32_t, int, void* userdata) {
    auto* pending = static_cast<PendingEnd*>(userdata);
    pending->onEnd();
    delete pending;
}

class DesktopSoundOutput : public SoundOutput {
  public:
    DesktopSoundOutput() {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return;
        }
        // Standard error belongs to the applet: the sound server's client is the one driver that
        // fails without printing when there is no server or card. ALSA's own driver prints its
        // complaints, so it is tried only when the user asked for diagnostics.
        const char* debug = std::getenv("ZINTRA_DEBUG");
        if (!(debug && *debug)) ca_context_set_driver(m_context, "pulse");
        if (ca_context_open(m_context) != CA_SUCCESS) {
            ca_context_destroy(m_context);
            m_context = nullptr;
        }
    }
    ~DesktopSoundOutput() override {
        if (m_context) ca_context_destroy(m_context);
    }
    DesktopSoundOutput(const DesktopSoundOutput&) = delete;
    DesktopSoundOutput& operator=(const DesktopSoundOutput&) = delete;

    bool playEvent(std::string_view name) override {
        if (!m_context) return false;
        const std::string event(name);
        return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, event.c_str(), nullptr) ==
               CA_SUCCESS;
    }

    bool playFile(const std::string& path, std::function<void()> onEnd) override {
        if (!m_context) return false;
        ca_proplist* properties = nullptr;
        if (ca_proplist_create(&properties) != CA_SUCCESS) return false;
        ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, path.c_str());
        ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        auto* pending = new PendingEnd{std::move(onEnd)};
        const int result =
            ca_context_play_full(m_context, kFileSoundId, properties, &finished, pending);
        ca_proplist_destroy(properties);
        if (result != CA_SUCCESS) {
            delete pending;  // no end will be reported for a sound that never started
            return false;
        }
        return true;
    }

    void stopFile() override {
        if (m_context) ca_context_cancel(m_context, kFileSoundId);
    }

  private:
    ca_context* m_context = nullptr;
};

}  // namespace

std::unique_ptr<SoundOutput> makeDesktopSoundOutput() {
    return std::make_unique<DesktopSoundOutput>();
}

}  // namespace zintra
