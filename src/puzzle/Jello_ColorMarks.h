#pragma once
// The colour-blind setting: while it is on, every cube carries a dark shape mark on each of its
// six faces, one shape per colour (Red a circle, Blue a triangle, Green a diamond, Purple a cross),
// so the colours can be told apart by shape alone. The setting is saved under "colorBlindMarks"
// (1 on, 0 off) and survives level changes.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"

namespace rs {
class Fields;
class Material;
class Mesh;
}  // namespace rs

class Jello_ColorMarks : public rs::Behaviour {
public:
    static constexpr const char* kPrefKey = "colorBlindMarks";
    static constexpr const char* kMarksName = "ColorMarks";  // the marks' holder below a cube

    // The shape of each colour, in the order Red, Blue, Green, Purple. Purple's mesh is a bar that
    // is laid twice, crossed.
    std::vector<rs::Ref<rs::Mesh>> markMeshes;
    rs::Ref<rs::Material> markMaterial;
    float faceDistance = 0.93f;  // world units from a cube's centre to its marks (the cube's half size and a bit)
    bool isOn = false;           // read from the saved setting on creation
    rs::Ref<rs::SceneObject> onIndicator;  // shown while the setting is on (e.g. on its button)

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnAfterFrame() override;

    void ToggleColorBlind();
    void SetColorBlind(bool on);

private:
    void Decorate(rs::SceneObject& cube, int colorIndex);
};
