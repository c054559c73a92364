/*
 * Gives cubes their shape marks lazily and shows or hides them with the setting. The switch itself
 * only changes `isOn`, the stored preference and the indicator; OnAfterFrame then brings every
 * cube into line. Marks are built once per cube under a named holder, and from then on only that
 * holder is switched on or off.
 */
#include "puzzle/Jello_ColorMarks.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/PreferenceStore.h"
#include "puzzle/Jello_Controller.h"

using namespace rs;

void Jello_ColorMarks::Reflect(Fields& f) {
    f("markMeshes", markMeshes)("markMaterial", markMaterial)("faceDistance", faceDistance)("isOn", isOn)(
        "onIndicator", onIndicator);
}

std::string Jello_ColorMarks::ValidateFields() const {
    // OnAfterFrame indexes this list by colour number minus one, so both the count and the order
    // matter.
    if (markMeshes.size() != 4) return "markMeshes: needs four shapes, for Red, Blue, Green and Purple";
    for (size_t i = 0; i < markMeshes.size(); ++i)
        if (!markMeshes[i]) return "markMeshes: entry " + std::to_string(i) + " is empty";
    return {};
}

void Jello_ColorMarks::OnCreate() {
    // The scene's own `isOn` is the default when nothing has been saved. A stored number other
    // than 1 reads as off.
    isOn = Preferences::GetInt(kPrefKey, isOn ? 1 : 0) == 1;
    if (SceneObject* g = onIndicator.Get()) g->SetActive(isOn);
}

void Jello_ColorMarks::ToggleColorBlind() { SetColorBlind(!isOn); }

void Jello_ColorMarks::SetColorBlind(bool on) {
    isOn = on;
    Preferences::SetInt(kPrefKey, on ? 1 : 0);
    if (SceneObject* g = onIndicator.Get()) g->SetActive(on);
}

// After the frame's moves and refills, so a cube made this frame is marked before it is drawn.
void Jello_ColorMarks::OnAfterFrame() {
    for (Jello_Controller* cube : Engine::Current().FindAll<Jello_Controller>()) {
        // Red is 1 and becomes index 0; None becomes -1, which the range test below rejects, so a
        // cube without a colour gets no marks.
        const int colorIndex = static_cast<int>(cube->cubeColor) - 1;
        // The holder doubles as the sign that a cube is already marked, so its name must match the
        // one Decorate uses, or new marks would pile up each frame.
        Transform* holder = cube->transform()->Find(kMarksName);
        if (!holder && isOn && colorIndex >= 0 && colorIndex < static_cast<int>(markMeshes.size()))
            Decorate(*cube->sceneObject(), colorIndex);
        else if (holder && holder->sceneObject()->active() != isOn)
            holder->sceneObject()->SetActive(isOn);
    }
}

// Builds one mark per face, or two for the cross: 6 objects for most colours and 12 for Purple. As
// children of the cube they follow its rolls.
void Jello_ColorMarks::Decorate(SceneObject& cube, int colorIndex) {
    Engine& engine = Engine::Current();
    SceneObject* holder = engine.CreateSceneObject(kMarksName, cube.transform());
    holder->transform()->SetLocalPosition(Vec3(0));
    holder->transform()->SetLocalRotation(math::Identity());
    const Vec3 normals[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    const bool cross = colorIndex == 3;
    for (const Vec3& n : normals) {
        // The shapes face −z: turn that towards the face's outside.
        const Vec3 up = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The top and bottom normals run along y, so `up` switches to z for them; an up vector
        // parallel to the view direction would leave the turn about it undefined.
        const Quat facing = math::LookRotation(-n, up);
        for (int bar = 0; bar < (cross ? 2 : 1); ++bar) {
            SceneObject* mark = engine.CreateSceneObject("Mark", holder->transform());
            mark->transform()->SetLocalPosition(n * faceDistance);
            // The second rotation is applied first, in the mark's own plane, before it is turned
            // to the face. A cross lays its bars at 45 and 135 degrees; the other shapes stay at
            // 0.
            mark->transform()->SetLocalRotation(facing * math::AngleAxis(bar * 90.0f + (cross ? 45.0f : 0.0f), {0, 0, 1}));
            auto* renderer = mark->AddBehaviour<MeshRenderer>();
            renderer->mesh = markMeshes[static_cast<size_t>(colorIndex)];
            renderer->castShadows = false;
            if (Material* m = markMaterial.Get()) renderer->SetSharedMaterial(m);
        }
    }
}

RS_REGISTER_TYPE(Jello_ColorMarks)
RS_REGISTER_METHOD(Jello_ColorMarks, ToggleColorBlind)
