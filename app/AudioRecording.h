#pragma once
// `roadside --record-audio FILE`: everything the mixer plays goes to FILE (a 16-bit stereo WAV at
// 48 kHz) instead of a device, and every sound started is listed in FILE.events.tsv (game time,
// clip, channel, volume, clip length), so a run's sound can be heard and measured afterwards.
#include <memory>
#include <string>

namespace rs {

class Engine;
class CaptureAudioBackend;

class AudioRecording {
public:
    AudioRecording(Engine& engine, std::string path);
    // Writes the WAV and the event list; false (with `error`) when a file cannot be written.
    bool Write(std::string* error) const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace rs
