#pragma once
// The mixer in the frame loop. In the render stage (after everything that may start a sound this
// frame, before the picture is drawn) it mixes the frame's real time of every playing source and
// hands the samples to its backend. Headless runs keep the default silent backend; a windowed run
// calls OpenDevice() to play through SDL, which falls back to silence (with one information line)
// when there is no sound device.
//
//   engine.GetSystem<AudioSystem>().OpenDevice();
//   engine.GetSystem<AudioSystem>().SetBackend(std::make_unique<CaptureAudioBackend>());  // tests
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/System.h"

namespace rs {

class AudioChannel;
class AudioClip;

class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // Before the renderer (100), so a slow present does not delay the sound.
    int order() const override { return 90; }
    void RenderStage() override;

    // Replaces the output; mixing restarts its clock from there.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The sound device, or the silent backend when none opens. Returns whether a device opened.
    bool OpenDevice();

    float masterVolume = 1;  // 0..1, on everything
    bool paused = false;     // holds every sound where it is

    // Told of every sound started (a channel's clip or a one-shot) with the volume it starts at,
    // for recordings and tools; none by default.
    std::function<void(const AudioChannel&, const AudioClip&, float volume)> onSoundStarted;
    void NoteStarted(const AudioChannel& channel, const AudioClip& clip, float volume) {
        if (onSoundStarted) onSoundStarted(channel, clip, volume);
    }

    void Register(AudioChannel& s);
    void Unregister(AudioChannel& s);
    uint64_t framesMixed() const { return mixed_; }

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioChannel*> sources_;
    std::vector<float> buffer_;
    double elapsed_ = 0;   // real seconds since the backend was set
    uint64_t mixed_ = 0;   // output frames handed out since then
    bool mixing_ = false;
};

}  // namespace rs
