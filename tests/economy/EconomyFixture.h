#pragma once
// The shell scene plus the roadside game's stats (id 50), with the experience bar (id 30) and the
// level label (id 31) under the UI.
#include <string>

#include "../shell/ShellFixture.h"

namespace rs::testing {

inline ShellParts WithStats(ShellParts p = {}, const std::string& statsFields = "") {
    p.uiFields += std::string(p.uiFields.empty() ? "" : ", ") + R"("progressBarFill": 30, "playerLevelText": 31)";
    p.uiChildren += std::string(p.uiChildren.empty() ? "" : ", ") +
                    R"({ "id": 30, "name": "Bar", "components": [ {"type": "Image", "fields": {"fillAmount": 0.3}} ] },
                       { "id": 31, "name": "Level", "components": [ {"type": "Text"} ] })";
    p.rootObjects = R"({ "id": 50, "name": "Stats", "components": [ {"type": "Player_Stats")" +
                    (statsFields.empty() ? std::string("") : ", \"fields\": {" + statsFields + "}") + "} ] }" +
                    (p.rootObjects.empty() ? "" : ", " + p.rootObjects);
    return p;
}

}  // namespace rs::testing
