/*
 * Plays one sound file through a backend object made by a factory that is looked up in a plugin
 * module once per process, on the first play() or loadModule() that needs it. The session
 * category, its options, the silent flag and the module's path live in this anonymous namespace
 * and are shared by every player. Each player counts every play() call and marks itself playing
 * even when no sound comes out. It makes its backend on its first play that gets past the silent
 * and file checks, and the backend's stop callback clears that playing flag.
 */
#include "platform/ui/AudioPlayer.h"

#include "platform/Log.h"
#include "platform/ui/AudioBackend.h"

#include <QFileInfo>
#include "platform/PluginModule.h"

namespace {
QString g_category;
int g_options = 0;
bool g_silent = false;

QString g_modulePath;

// The module's factory, looked up once in the modules' search path (PluginModule::searchPath).
AudioBackendFactory backendFactory() {
    // The static local runs the lookup at most once. Later calls return the same result, nullptr
    // included, so a missing module is logged only once.
    static const AudioBackendFactory factory = [] () -> AudioBackendFactory {
        const QString builtAt = QStringLiteral(TROVU_AUDIO_MODULE);   // set by the build
        const auto found = PluginModule::resolve(
            PluginModule::searchPath(QStringLiteral("libtrovu_audio.so"), builtAt),
            kAudioBackendFactory, QStringLiteral("audio module"));
        if (found.function) {
            // Set only when the lookup succeeds, so loadModule() returns an empty string
            // otherwise.
            g_modulePath = found.path;
            return reinterpret_cast<AudioBackendFactory>(found.function);
        }
        Log::line(QStringLiteral("no audio module: the reminder sound stays silent"));
        return nullptr;
    }();
    return factory;
}
}  // namespace

void AudioPlayer::setSessionCategory(const QString& category, int options) {
    g_category = category;
    g_options = options;
}
QString AudioPlayer::sessionCategory() { return g_category; }
int AudioPlayer::sessionOptions() { return g_options; }
void AudioPlayer::setSilent(bool silent) { g_silent = silent; }
QString AudioPlayer::loadModule() { return backendFactory() ? g_modulePath : QString(); }

AudioPlayer::AudioPlayer(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath) {}

AudioPlayer::~AudioPlayer() {
    if (m_backend) m_backend->onStopped = nullptr;   // a stop reported while it goes reaches nobody
}

bool AudioPlayer::isValid() const { return !m_path.isEmpty() && QFileInfo(m_path).isFile(); }

void AudioPlayer::play() {
    // Counted and flagged before the silent and validity checks, so a silent or invalid player
    // still reports each request.
    ++m_playCount;
    m_playing = true;
    if (g_silent || !isValid()) return;
    if (!m_backend) {
        const AudioBackendFactory factory = backendFactory();
        if (!factory) return;
        m_backend.reset(factory());
        // The callback captures this, which is why the destructor clears it.
        m_backend->onStopped = [this] { m_playing = false; };
    }
    if (!m_backend->hasOutput()) return;
    // The backend takes the total number of plays: numberOfLoops 0 gives 1 and 2 gives 3. Any
    // negative value is passed on as -1.
    m_backend->play(m_path, volume, numberOfLoops < 0 ? -1 : numberOfLoops + 1);
}

void AudioPlayer::stop() {
    m_playing = false;
    if (m_backend) m_backend->stop();
}
