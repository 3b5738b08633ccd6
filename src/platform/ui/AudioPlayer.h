#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AudioBackend;

// A sound player for one file. Plays through Qt Multimedia where an audio device exists and
// stays silent otherwise; either way it records how often it was asked to play. The
// multimedia module (AudioBackend.h) is loaded and its objects made on the first play, so a
// start never loads the multimedia libraries. Main thread only.
class AudioPlayer : public QObject {
public:
    // Process-wide session category ("playback" and the mix-with-others option 1).
    static void setSessionCategory(const QString& category, int options);
    [[nodiscard]] static QString sessionCategory();
    [[nodiscard]] static int sessionOptions();

    // filePath may name a missing file: the player then stays silent (isValid() false).
    explicit AudioPlayer(const QString& filePath, QObject* parent = nullptr);
    ~AudioPlayer() override;

    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QString filePath() const { return m_path; }
    double volume = 1.0;
    int numberOfLoops = 0;   // extra repetitions after the first play

    void play();
    void stop();
    [[nodiscard]] bool isPlaying() const { return m_playing; }
    [[nodiscard]] int playCount() const { return m_playCount; }

    // Tests: never touch the audio device.
    static void setSilent(bool silent);
    // Loads the multimedia module now instead of on the first play (the self-test): its file,
    // or empty when none was found or it does not load.
    static QString loadModule();

private:
    QString m_path;
    bool m_playing = false;
    int m_playCount = 0;
    std::unique_ptr<AudioBackend> m_backend;
};
