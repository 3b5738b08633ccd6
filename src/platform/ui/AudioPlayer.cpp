#include "platform/ui/AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {
QString g_category;
int g_options = 0;
bool g_silent = false;
}  // namespace

void AudioPlayer::setSessionCategory(const QString& category, int options) {
    g_category = category;
    g_options = options;
}
QString AudioPlayer::sessionCategory() { return g_category; }
int AudioPlayer::sessionOptions() { return g_options; }
void AudioPlayer::setSilent(bool silent) { g_silent = silent; }

AudioPlayer::AudioPlayer(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath) {}

AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::isValid() const { return !m_path.isEmpty() && QFileInfo(m_path).isFile(); }

void AudioPlayer::play() {
    ++m_playCount;
    m_playing = true;
    if (g_silent || !isValid() || QMediaDevices::audioOutputs().isEmpty()) return;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        m_player->setSource(QUrl::fromLocalFile(m_path));
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            if (s == QMediaPlayer::StoppedState) m_playing = false;
        });
    }
    m_output->setVolume(static_cast<float>(volume));
    m_player->setLoops(numberOfLoops < 0 ? QMediaPlayer::Infinite : numberOfLoops + 1);
    m_player->setPosition(0);
    m_player->play();
}

void AudioPlayer::stop() {
    m_playing = false;
    if (m_player) m_player->stop();
}
