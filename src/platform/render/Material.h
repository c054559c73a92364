#pragma once
// Surface description: which shader, its colour / texture / float properties by name, and how
// it blends. A renderer's material slots share a material until the game asks for its own
// instance (a copy), as per-renderer material instances work.
//
// Properties the shaders read: "_BaseColor" (rgb tint, a = opacity),
// "_BaseMap" (the main texture, with an offset and scale),
// "_EmissionColor" (added light, default black). Other names are kept and readable but unused.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Asset.h"
#include "platform/render/Texture.h"

namespace rs {

enum class MaterialShader : uint8_t {
    Lit,    // sun + ambient + shadows + fog
    Unlit,  // colour × texture, fog only
};

enum class SurfaceType : uint8_t {
    Auto,         // transparent exactly when the "_BaseColor" alpha is below 1
    Opaque,
    Transparent,  // blended, drawn after opaques, sorted far to near, no depth writes
};

enum class CullMode : uint8_t { Back, Off };

class Material : public Asset {
public:
    explicit Material(MaterialShader shader = MaterialShader::Lit, Color baseColor = Color::White());
    Material(const Material& other);  // an instance: same properties, separate object
    Material& operator=(const Material&) = delete;

    std::string name;
    MaterialShader shader = MaterialShader::Lit;
    SurfaceType surface = SurfaceType::Auto;
    CullMode cull = CullMode::Back;
    // Transparent draws with a higher queue come later regardless of distance.
    int renderQueueOffset = 0;

    bool HasColor(std::string_view prop) const;
    // Unknown names read as white (black for "_EmissionColor").
    Color GetColor(std::string_view prop) const;
    void SetColor(std::string_view prop, Color c);
    Color color() const { return GetColor("_BaseColor"); }
    void SetColor(Color c) { SetColor("_BaseColor", c); }

    // A texture is referenced, not owned; a destroyed texture reads as none (white).
    Texture* GetTexture(std::string_view prop) const;
    void SetTexture(std::string_view prop, const Texture* texture);
    Texture* mainTexture() const { return GetTexture("_BaseMap"); }
    void SetMainTexture(const Texture* t) { SetTexture("_BaseMap", t); }

    // uv' = uv * scale + offset for the texture property.
    Vec2 GetTextureOffset(std::string_view prop) const;
    Vec2 GetTextureScale(std::string_view prop) const;
    void SetTextureOffset(std::string_view prop, Vec2 offset);
    void SetTextureScale(std::string_view prop, Vec2 scale);
    Vec2 mainTextureOffset() const { return GetTextureOffset("_BaseMap"); }
    Vec2 mainTextureScale() const { return GetTextureScale("_BaseMap"); }
    void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_BaseMap", o); }
    void SetMainTextureScale(Vec2 s) { SetTextureScale("_BaseMap", s); }

    bool HasFloat(std::string_view prop) const;
    float GetFloat(std::string_view prop) const;  // 0 when unknown
    void SetFloat(std::string_view prop, float v);

    bool IsTransparent() const;

    // Scene-file description, applied to the properties by OnLoaded.
    struct Description {
        Color color = Color::White();
        Ref<Texture> mainTexture;
        Vec2 mainTextureOffset{0, 0};
        Vec2 mainTextureScale{1, 1};
        Color emission = Color::Black();
    } description;
    void Reflect(Fields& f) override;
    void OnLoaded() override;

private:
    struct TextureSlot {
        Ref<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
    };
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace rs
