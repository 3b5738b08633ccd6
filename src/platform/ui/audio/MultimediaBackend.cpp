// The audio backend on Qt Multimedia, built as the loadable module "trovu_audio".
#include "platform/ui/AudioBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

#include <memory>

namespace {

// Keeps one player and output pair, made on the first play and reused afterwards; each play
// restarts from position 0 with the given volume and loop count.
class MultimediaBackend final : public AudioBackend {
public:
    bool hasOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QString& filePath, double volume, int loops) override {
        if (!m_player) {
            m_player = std::make_unique<QMediaPlayer>();
            m_output = std::make_unique<QAudioOutput>();
            m_player->setAudioOutput(m_output.get());
            QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, m_player.get(),
                             [this](QMediaPlayer::PlaybackState s) {
                                 // onStopped runs each time the player enters the stopped state,
                                 // whether stop() was called or playback ran out.
                                 if (s == QMediaPlayer::StoppedState && onStopped) onStopped();
                             });
        }
        // The source is set only when the path differs, so playing the same file again skips
        // reloading it.
        if (m_player->source() != QUrl::fromLocalFile(filePath)) m_player->setSource(QUrl::fromLocalFile(filePath));
        m_output->setVolume(static_cast<float>(volume));
        // A negative loop count maps to Infinite; any other value is passed as it is.
        m_player->setLoops(loops < 0 ? QMediaPlayer::Infinite : loops);
        m_player->setPosition(0);
        m_player->play();
    }

    void stop() override {
        if (m_player) m_player->stop();
    }

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;   // destroyed before the output it plays through
};

}  // namespace

extern "C" Q_DECL_EXPORT AudioBackend* trovu_audio_backend() { return new MultimediaBackend(); }
