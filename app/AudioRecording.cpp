/*
 * Swaps the engine's audio backend for one that captures the mixed samples and notes a line of
 * text for each sound started. Nothing reaches the disk until Write, which turns the samples into
 * a WAV and the lines into a TSV beside it. The samples stay in the backend, which the audio
 * system owns, so Write must run while that backend is still alive.
 */
#include "AudioRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/audio/AudioChannel.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace rs {

struct AudioRecording::Impl {
    std::string path;
    CaptureAudioBackend* capture = nullptr;  // owned by the audio system
    std::vector<std::string> events;
};

AudioRecording::AudioRecording(Engine& engine, std::string path) : impl_(std::make_shared<Impl>()) {
    impl_->path = std::move(path);
    auto backend = std::make_unique<CaptureAudioBackend>(48000);
    impl_->capture = backend.get();
    AudioSystem& audio = engine.GetSystem<AudioSystem>();
    audio.SetBackend(std::move(backend));
    // The callback holds only a weak reference, so it doesn't keep the recording alive and does
    // nothing once the recording is gone.
    std::weak_ptr<Impl> weak = impl_;
    Engine* e = &engine;
    audio.onSoundStarted = [weak, e](const AudioChannel& channel, const AudioClip& clip, float volume) {
        auto impl = weak.lock();
        if (!impl) return;
        char line[256];
        std::snprintf(line, sizeof line, "%.4f\t%s\t%s\t%.3f\t%.3f", e->time().unscaledTime,
                      clip.assetId().empty() ? "(unnamed)" : clip.assetId().c_str(),
                      channel.sceneObject()->name().c_str(), static_cast<double>(volume),
                      static_cast<double>(clip.lengthSeconds()));
        impl->events.push_back(line);
    };
}

namespace {
void Put16(std::ofstream& out, uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool AudioRecording::Write(std::string* error) const {
    const std::vector<float>& s = impl_->capture->samples();
    std::ofstream out(impl_->path, std::ios::binary);
    const uint32_t rate = 48000, bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 2);
    Put32(out, rate);
    Put32(out, rate * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    // Clamping first keeps loud peaks from wrapping round in 16 bits. 0.5 becomes 16383.5, rounds
    // to 16384 and is written as bytes 00 40.
    for (float v : s) Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    std::ofstream list(impl_->path + ".events.tsv");
    list << "time\tclip\tchannel\tvolume\tlength\n";
    for (const std::string& e : impl_->events) list << e << '\n';
    if (!out || !list) {
        if (error) *error = "cannot write the recording " + impl_->path;
        return false;
    }
    return true;
}

}  // namespace rs
