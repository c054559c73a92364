#pragma once
// One entry per kind of file the game reads. Each takes one input the way libFuzzer hands it over
// and checks what the game promises about that file: it is either accepted (and then usable), or
// rejected with a message that names the file and says what is wrong. A broken promise aborts, so
// the fuzzer reports it like a crash. The test suite replays the seed corpora through the same
// entries (tests/reliability).
#include <cstddef>
#include <cstdint>
#include <string>

namespace rs::fuzz {

// Scene file text → SceneLoader (prefabs from fuzz/prefabs), then two frames and a state dump.
void SceneText(const uint8_t* data, size_t size);
// First byte picks a scene that instances the prefab; the rest is the prefab file.
void PrefabFile(const uint8_t* data, size_t size);
// Bytes of prefs.json → PreferenceStore::Load, a save and a reload.
void PreferenceFile(const uint8_t* data, size_t size);
// Input script text → InputScript::Parse, then fed frame by frame.
void InputScriptText(const uint8_t* data, size_t size);

// The folder of this harness (seed corpora, prefab fixtures, dictionary).
std::string HarnessDir();

// Writes every registered type name and each type's field names as libFuzzer dictionary entries,
// and into `seedDir` one small scene per registered type, so the fuzzer starts inside each one.
bool WriteTypeHints(const std::string& dictFile, const std::string& seedDir);

}  // namespace rs::fuzz
