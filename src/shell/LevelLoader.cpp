/*
 * Reads the "LastScene" preference, checks it against the build's scene count and loads that
 * scene. GameController calls this right after updating the same key.
 */
#include "shell/LevelLoader.h"

#include "platform/core/Log.h"
#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Reflect.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"

using namespace rs;

void LevelLoader::LoadLevel() {
    // Without a record this is a first run: the first playable scene.
    int index = Preferences::GetInt("LastScene", 1);
    const int n = BuildList::sceneCount();
    if (n < 2) {
        Log::Error("LevelLoader: the build has no playable scene to load");
        return;
    }
    // With n = 4 the accepted indices are 1 to 3, so 0 or 4 becomes 1.
    if (index < 1 || index >= n) {
        Log::Error(Cat("LevelLoader: \"LastScene\" holds ", index, ", not a playable scene (1..", n - 1,
                       "); loading scene 1"));
        index = 1;
    }
    BuildList::LoadScene(index);
}

RS_REGISTER_TYPE(LevelLoader)
RS_REGISTER_METHOD(LevelLoader, LoadLevel)
