#pragma once
// What one frame draws, gathered before any GL call: the camera, the sun, the look of the sky,
// and lists of meshes, sprites, world text and billboard batches. The render system fills it
// from the scene's behaviours; particle systems add billboard batches through the render
// system's hook. Pointers here are valid for the frame being drawn only.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace rs {

struct RenderCamera {
    Vec3 position{0, 0, -10};
    Quat rotation{1, 0, 0, 0};   // the camera looks along its +z
    float fieldOfView = 60;      // vertical, degrees, (0, 180)
    float aspect = 540.0f / 960.0f;  // width / height
    float nearClip = 0.3f;       // metres, > 0
    float farClip = 1000.0f;     // metres, > nearClip
    Color background{0.55f, 0.75f, 0.95f, 1};  // where the sky is not drawn
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in metres, when orthographic

    Mat4 ViewMatrix() const;        // world → camera space (left-handed, +z into the screen)
    Mat4 ProjectionMatrix() const;  // camera space → clip space (OpenGL depth −1..1)
};

struct RenderLight {
    // The way the light travels, unit. The default comes from high on the left, so shadows fall
    // to the right where a camera looking along +z sees them.
    Vec3 direction = glm::normalize(Vec3(0.6f, -1.0f, 0.2f));
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;        // multiplies color, >= 0
    bool shadows = true;
    float shadowStrength = 0.65f;  // 0 no darkening .. 1 full
};

struct RenderEnvironment {
    Color ambientSky{0.50f, 0.56f, 0.66f, 1};     // ambient from above
    Color ambientGround{0.36f, 0.33f, 0.30f, 1};  // ambient from below
    bool sky = true;                               // gradient behind everything
    Color skyTop{0.33f, 0.60f, 0.92f, 1};
    Color skyHorizon{0.80f, 0.90f, 0.98f, 1};
    Color skyGround{0.62f, 0.66f, 0.62f, 1};
    bool fog = true;               // linear fog towards fogColor
    Color fogColor{0.80f, 0.90f, 0.98f, 1};
    float fogStart = 60;           // metres from the camera
    float fogEnd = 220;            // metres, > fogStart
    float shadowDistance = 60;     // metres from the camera that receive shadows
    int shadowMapSize = 2048;      // texels per side, 256..8192
    float shadowSoftness = 1.5f;   // spacing of four filtered taps in shadow texels; 0: one tap (harder)
};

enum class BillboardMode : uint8_t {
    None,       // lies in the object's xy plane, facing its −z
    Spherical,  // always faces the camera
    Upright,    // turns about world +y only, like a signpost
};

enum class BlendMode : uint8_t { Alpha, Additive };

struct MeshDraw {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;  // none: plain white lit
    Mat4 localToWorld{1};
    bool castShadows = true;
    bool receiveShadows = true;
};

struct SpriteDraw {
    const Texture* texture = nullptr;  // none: white
    Mat4 localToWorld{1};
    Vec2 size{1, 1};     // metres before the object's scale
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the size, placed at the object's origin
    Rect uv{0, 0, 1, 1};
    Color color = Color::White();
    BillboardMode mode = BillboardMode::None;
    BlendMode blend = BlendMode::Alpha;
    bool fog = true;
    int sortOffset = 0;  // later among transparents when higher
};

struct TextDraw {
    std::string text;
    Font* font = nullptr;  // none: default
    Mat4 localToWorld{1};  // the text lies in the xy plane, read from −z
    float size = 0.5f;     // metres from ascent to descent, before the object's scale
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    TextAnchor anchor = TextAnchor::Middle;
    BillboardMode mode = BillboardMode::None;
    bool fog = false;
    int sortOffset = 0;
};

struct Billboard {
    Vec3 position{0};     // world
    Vec2 size{1, 1};      // metres
    float rotation = 0;   // degrees about the view axis, positive anticlockwise
    Color color = Color::White();
    Rect uv{0, 0, 1, 1};
};

// One particle system's worth of billboards, sorted as a whole by its first item's distance
// (or `sortCenter` when set) among the transparents.
struct BillboardBatch {
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
    BillboardMode mode = BillboardMode::Spherical;
    std::vector<Billboard> items;
    bool hasSortCenter = false;
    Vec3 sortCenter{0};
    int sortOffset = 0;
};

struct RenderList {
    RenderCamera camera;
    bool hasLight = false;
    RenderLight light;
    RenderEnvironment environment;
    std::vector<MeshDraw> meshes;
    std::vector<SpriteDraw> sprites;
    std::vector<TextDraw> texts;
    std::vector<BillboardBatch> billboards;

    void Clear() {
        meshes.clear();
        sprites.clear();
        texts.clear();
        billboards.clear();
    }
};

}  // namespace rs
