#pragma once
// What AudioPlayer asks of the sound library. The working one (Qt Multimedia) lives in the
// module "trovu_audio" (src/platform/ui/audio), loaded on the first play, so the program starts
// without the multimedia libraries. Main thread only.
#include <QString>

#include <functional>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Whether the machine has an audio output at all.
    [[nodiscard]] virtual bool hasOutput() const = 0;
    virtual void play(const QString& filePath, double volume, int loops) = 0;   // loops < 0: forever
    virtual void stop() = 0;
    // Called when playback ends by itself or is stopped.
    std::function<void()> onStopped;
};

// The module's one entry point: a new backend, owned by the caller.
extern "C" using AudioBackendFactory = AudioBackend* (*)();
inline constexpr char kAudioBackendFactory[] = "trovu_audio_backend";
