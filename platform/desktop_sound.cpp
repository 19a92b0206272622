// The desktop's sound service through libcanberra, loaded when the first sound is made.
#include <canberra.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/sound_output.h"

namespace zintra {

namespace {

// The id of our one file sound, by which it is cancelled.
constexpr std::uint32_t kFileSoundId = 1;

struct PendingEnd {
    std::function<void()> onEnd;
};

// The library's entry points. libcanberra brings five libraries of its own; a run that makes no
// sound (most console runs) should not pay for loading them. Without the library every call
// fails, as it does without a sound server.
struct Canberra {
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_set_driver) setDriver = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_play_full) playFull = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_proplist_create) proplistCreate = nullptr;
    decltype(&ca_proplist_sets) proplistSets = nullptr;
    decltype(&ca_proplist_destroy) proplistDestroy = nullptr;

    bool loaded() const { return contextCreate != nullptr; }
};

template <typename F>
bool bindSymbol(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

Canberra loadCanberra() {
    // Never closed: the sound server's client may keep threads in it until the process ends.
    void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return {};
    Canberra c;
    const bool all = bindSymbol(library, "ca_context_create", c.contextCreate) &&
                     bindSymbol(library, "ca_context_set_driver", c.setDriver) &&
                     bindSymbol(library, "ca_context_open", c.open) &&
                     bindSymbol(library, "ca_context_destroy", c.destroy) &&
                     bindSymbol(library, "ca_context_play", c.play) &&
                     bindSymbol(library, "ca_context_play_full", c.playFull) &&
                     bindSymbol(library, "ca_context_cancel", c.cancel) &&
                     bindSymbol(library, "ca_proplist_create", c.proplistCreate) &&
                     bindSymbol(library, "ca_proplist_sets", c.proplistSets) &&
                     bindSymbol(library, "ca_proplist_destroy", c.proplistDestroy);
    return all ? c : Canberra{};
}

const Canberra& canberra() {
    static const Canberra c = loadCanberra();
    return c;
}

void finished(ca_context*, std::uint32_t, int, void* userdata) {
    auto* pending = static_cast<PendingEnd*>(userdata);
    pending->onEnd();
    delete pending;
}

class DesktopSoundOutput : public SoundOutput {
  public:
    DesktopSoundOutput() : m_ca(canberra()) {
        if (!m_ca.loaded()) return;
        if (m_ca.contextCreate(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return;
        }
        // Standard error belongs to the applet: the sound server's client is the one driver that
        // fails without printing when there is no server or card. ALSA's own driver prints its
        // complaints, so it is tried only when the user asked for diagnostics.
        const char* debug = std::getenv("ZINTRA_DEBUG");
        if (!(debug && *debug)) m_ca.setDriver(m_context, "pulse");
        if (m_ca.open(m_context) != CA_SUCCESS) {
            m_ca.destroy(m_context);
            m_context = nullptr;
        }
    }
    ~DesktopSoundOutput() override {
        if (m_context) m_ca.destroy(m_context);
    }
    DesktopSoundOutput(const DesktopSoundOutput&) = delete;
    DesktopSoundOutput& operator=(const DesktopSoundOutput&) = delete;

    bool playEvent(std::string_view name) override {
        if (!m_context) return false;
        const std::string event(name);
        return m_ca.play(m_context, 0, CA_PROP_EVENT_ID, event.c_str(), nullptr) == CA_SUCCESS;
    }

    bool playFile(const std::string& path, std::function<void()> onEnd) override {
        if (!m_context) return false;
        ca_proplist* properties = nullptr;
        if (m_ca.proplistCreate(&properties) != CA_SUCCESS) return false;
        m_ca.proplistSets(properties, CA_PROP_MEDIA_FILENAME, path.c_str());
        m_ca.proplistSets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        auto* pending = new PendingEnd{std::move(onEnd)};
        const int result = m_ca.playFull(m_context, kFileSoundId, properties, &finished, pending);
        m_ca.proplistDestroy(properties);
        if (result != CA_SUCCESS) {
            delete pending;  // no end will be reported for a sound that never started
            return false;
        }
        return true;
    }

    void stopFile() override {
        if (m_context) m_ca.cancel(m_context, kFileSoundId);
    }

  private:
    const Canberra& m_ca;
    ca_context* m_context = nullptr;
};

}  // namespace

std::unique_ptr<SoundOutput> makeDesktopSoundOutput() {
    return std::make_unique<DesktopSoundOutput>();
}

}  // namespace zintra
