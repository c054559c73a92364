/*
 * Stores a material's colours, textures and floats in maps keyed by property name. Setters create
 * a missing entry, while getters fall back to a default and leave the maps unchanged. For a
 * material described in a scene file, Reflect exposes the description's fields and OnLoaded copies
 * them into the properties, so OnLoaded has to run after the fields are filled in.
 */
#include "platform/render/Material.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"

namespace rs {

RS_REGISTER_TYPE(Material)

Material::Material(MaterialShader shader_, Color baseColor) : shader(shader_) { colors_["_BaseColor"] = baseColor; }

// The description is not copied, so the new object holds default description values; running
// OnLoaded on it would replace the copied main colour and texture with those. The Asset base
// starts afresh through its default constructor.
Material::Material(const Material& other)
    : Asset(),
      name(other.name),
      shader(other.shader),
      surface(other.surface),
      cull(other.cull),
      renderQueueOffset(other.renderQueueOffset),
      colors_(other.colors_),
      textures_(other.textures_),
      floats_(other.floats_) {}

bool Material::HasColor(std::string_view prop) const { return colors_.count(std::string(prop)) != 0; }

Color Material::GetColor(std::string_view prop) const {
    auto key = std::string(prop);
    auto it = colors_.find(key);
    if (it != colors_.end()) return it->second;
    return key == "_EmissionColor" ? Color::Black() : Color::White();
}

void Material::SetColor(std::string_view prop, Color c) { colors_[std::string(prop)] = c; }

Texture* Material::GetTexture(std::string_view prop) const {
    auto it = textures_.find(std::string(prop));
    return it == textures_.end() ? nullptr : it->second.texture.Get();
}

void Material::SetTexture(std::string_view prop, const Texture* texture) {
    // Only the slot's texture changes: an existing offset and scale stay, and a new slot starts at
    // offset 0 and scale 1.
    textures_[std::string(prop)].texture = texture;
}

Vec2 Material::GetTextureOffset(std::string_view prop) const {
    auto it = textures_.find(std::string(prop));
    return it == textures_.end() ? Vec2(0) : it->second.offset;
}

Vec2 Material::GetTextureScale(std::string_view prop) const {
    auto it = textures_.find(std::string(prop));
    return it == textures_.end() ? Vec2(1) : it->second.scale;
}

void Material::SetTextureOffset(std::string_view prop, Vec2 offset) { textures_[std::string(prop)].offset = offset; }

void Material::SetTextureScale(std::string_view prop, Vec2 scale) { textures_[std::string(prop)].scale = scale; }

bool Material::HasFloat(std::string_view prop) const { return floats_.count(std::string(prop)) != 0; }

float Material::GetFloat(std::string_view prop) const {
    auto it = floats_.find(std::string(prop));
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view prop, float v) { floats_[std::string(prop)] = v; }

bool Material::IsTransparent() const {
    switch (surface) {
        case SurfaceType::Opaque: return false;
        case SurfaceType::Transparent: return true;
        case SurfaceType::Auto: break;
    }
    // In Auto, an alpha of 0.5 counts as transparent while 0.9995 still counts as opaque, so a
    // tiny rounding error below 1 does not switch on blending.
    return color().a < 0.999f;
}

void Material::Reflect(Fields& f) {
    Description& d = description;
    f("shader", shader)("surface", surface)("cull", cull)("renderQueueOffset", renderQueueOffset)("color", d.color)(
        "mainTexture", d.mainTexture)("mainTextureOffset", d.mainTextureOffset)("mainTextureScale", d.mainTextureScale)(
        "emission", d.emission);
}

void Material::OnLoaded() {
    const Description& d = description;
    SetColor("_BaseColor", d.color);
    SetColor("_EmissionColor", d.emission);
    SetTexture("_BaseMap", d.mainTexture.Get());
    SetMainTextureOffset(d.mainTextureOffset);
    SetMainTextureScale(d.mainTextureScale);
    // The asset id stands in only when no name was set beforehand.
    if (name.empty()) name = assetId();
}

}  // namespace rs
