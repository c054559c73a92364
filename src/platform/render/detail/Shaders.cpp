/*
 * GLSL 3.30 sources for the renderer's passes: lit meshes, shadow-map depth, sky, world quads and
 * the 2D batch, as a vertex and fragment pair each. The shadow pair writes depth through
 * uLightViewProj, and the lit pair looks that depth up through a uniform of the same name, so both
 * need the same matrix in a frame. Macros such as SHADOW_TAPS and DISTANCE_FIELD are not defined
 * in the strings; their definitions have to go in after the #version line, which GLSL wants first.
 */
#include "platform/render/detail/Shaders.h"

namespace rs::detail::shaders {

// Lighting is worked out per vertex: the game's meshes are low-poly and lit only diffusely, so it
// looks the same as per pixel, and a software renderer shades far fewer values. What a shadow can
// take away is kept apart (vDirect) so the fragment only scales it by the shadow-map lookup; in a
// frame without shadows, and for a material without a texture, everything folds into vLight.
//
// Both stages are compiled with the renderer's SHADOW_TAPS (0 without shadows this frame, 1 for
// one hardware 2×2 comparison, 2 for two of them a texel or so apart on a diagonal: a softer
// edge), TEXTURED (0 for
// materials without a main texture, most of the game's, which then skip the lookup) and FOGGED
// (0 for draws wholly nearer than the fog's start, which then skip it).
//
// Fog follows the distance along the view axis, as in most engines: that is linear over a
// triangle, so it is worked out per vertex and interpolates exactly.
const char* const kLitVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
// One instance: its world matrix, material colour, main-texture scale/offset and emission
// (w: 1 when it receives shadows).
in vec4 iModel0;
in vec4 iModel1;
in vec4 iModel2;
in vec4 iModel3;
in vec4 iColor;
in vec4 iST;
in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;  // metres the shadow lookup moves along the normal
uniform float uLit;
uniform float uTwoSided;      // 1: light the side that faces the camera
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;     // colour × intensity; zero without a light
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uFog;            // start, 1 / (end − start), on
out vec4 vLight;              // rgb: colour × (ambient + the direct light no shadow takes); a: alpha
#if FOGGED
out float vFog;               // unclamped: 0 at the fog's start, 1 at its end
#endif
#if TEXTURED
out vec2 vUV;
out vec3 vEmission;
#endif
#if SHADOW_TAPS > 0
out vec3 vDirect;             // colour × the direct light a shadow takes away
out vec3 vShadowPos;          // shadow-map uv and depth
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the inverse transpose; the cofactor matrix is that up to a scale,
    // which the normalisation removes (the determinant's sign is kept).
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    vec3 n = normalize(cof * aNormal * (det < 0.0 ? -1.0 : 1.0));
    vec3 fromCamera = world.xyz - uCameraPos;
    if (uTwoSided > 0.5 && dot(n, fromCamera) > 0.0) n = -n;
    vec4 color = aColor * iColor;
    vec3 light = color.rgb;
    vec3 direct = vec3(0.0);
    if (uLit > 0.5) {
        direct = uLightColor * max(dot(n, -uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        light = color.rgb * ambient;
    }
#if SHADOW_TAPS > 0
    float shadowed = uShadowStrength * iEmission.w;
    light += color.rgb * direct * (1.0 - shadowed);
    vDirect = color.rgb * direct * shadowed;
    // The light's projection is orthographic, so the lookup interpolates exactly.
    vShadowPos = (uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#else
    light += color.rgb * direct;
#endif
#if TEXTURED
    vUV = aUV * iST.xy + iST.zw;
    vEmission = iEmission.rgb;
#else
    light += iEmission.rgb;
#endif
    vLight = vec4(light, color.a);
#if FOGGED
    vFog = uFog.z > 0.5 ? (dot(fromCamera, uCameraForward) - uFog.x) * uFog.y : -1.0;
#endif
    gl_Position = uViewProj * world;
}
)";

// Its inputs exist under the same macros as the vertex stage's outputs, so both stages need the
// same values. With a shadow strength of 0.6 on a receiving instance, vLight holds 40% of the
// direct light and vDirect 60%; a lookup of 0.5 gives 0.4 + 0.3 = 70%. Emission is added after the
// texture so the texture does not tint it. Fog is clamped here, not per vertex: between vertices
// at −1 and 1 the middle must read 0, where clamped ends would give 0.5.
const char* const kLitFragment = R"(#version 330 core
in vec4 vLight;
#if FOGGED
in float vFog;
#endif
#if TEXTURED
in vec2 vUV;
in vec3 vEmission;
#endif
#if SHADOW_TAPS > 0
in vec3 vDirect;
in vec3 vShadowPos;
#endif
uniform sampler2D uBaseMap;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;    // half the tap spacing, in shadow-map uv
uniform vec3 uFogColor;
out vec4 fragColor;

#if SHADOW_TAPS > 0
// Outside the map the border reads as lit.
float Shadow() {
#if SHADOW_TAPS == 2
    vec2 t = uShadowTexel;
    return 0.5 * (texture(uShadowMap, vec3(vShadowPos.xy - t, vShadowPos.z)) +
                   texture(uShadowMap, vec3(vShadowPos.xy + t, vShadowPos.z)));
#else
    return texture(uShadowMap, vShadowPos);
#endif
}
#endif

void main() {
    vec3 light = vLight.rgb;
#if SHADOW_TAPS > 0
    light += vDirect * Shadow();
#endif
#if TEXTURED
    vec4 base = texture(uBaseMap, vUV);
    vec3 color = base.rgb * light + vEmission;
    float alpha = base.a * vLight.a;
#else
    vec3 color = light;
    float alpha = vLight.a;
#endif
#if FOGGED
    color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
#endif
    fragColor = vec4(color, alpha);
}
)";

// Builds the world position just as the lit vertex stage does, so stored and looked-up depths
// compare. The offset along the normal belongs to the lookup alone.
const char* const kShadowVertex = R"(#version 330 core
in vec3 aPosition;
in vec4 iModel0;
in vec4 iModel1;
in vec4 iModel2;
in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Depth is written without a colour output. No texture is read, so a caster's shadow has the full
// shape of its triangles.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Uses no vertex attributes: vertex ids 0, 1 and 2 give (−1, −1), (3, −1) and (−1, 3), whose long
// edge passes through the corner (1, 1). Depth comes out as 1, so over a buffer cleared to 1 the
// depth test must let equal values pass.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle covering the screen, on the far plane.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Carries the pixel back to the far plane, with the divide by w undoing the perspective, and
// colours by the height of the view direction. The square root makes the sky leave the horizon
// colour quickly: at a height of 0.25 it is already halfway to uTop. Below, uGround is reached in
// full at −1/6. Both sides give uHorizon at 0, so no seam shows.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(dir.y)) : mix(uHorizon, uGround, min(-dir.y * 6.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix. The fog switch is per vertex,
// which lets one draw mix fogged and unfogged quads. With fog from 50 to 150, uFog is (50, 0.01,
// 1) and a point 100 ahead gets 0.5.
const char* const kWorldQuadVertex = R"(#version 330 core
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
in float aExtra;  // 1: fogged
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uFog;  // start, 1 / (end − start), on
out vec2 vUV;
out vec4 vColor;
out float vFog;     // as the lit shader's
void main() {
    vUV = aUV;
    vColor = aColor;
    vFog = uFog.z > 0.5 && aExtra > 0.5 ? (dot(aPosition - uCameraPos, uCameraForward) - uFog.x) * uFog.y : -1.0;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// In the atlas an alpha of 0.5 is the glyph's edge, and the screen derivatives size the blend to
// about a pixel at whatever scale the text is drawn. The floor of 1e-4 keeps smoothstep's two
// edges apart where the distance is flat, as its result is undefined when they meet. Fog changes
// only the colour, never the alpha.
const char* const kWorldQuadFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vFog;
uniform sampler2D uTexture;    // with DISTANCE_FIELD 1 (defined by the renderer): a font atlas
uniform float uAdditive;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#if DISTANCE_FIELD
    float d = texture(uTexture, vUV).a;
    float w = max(length(vec2(dFdx(d), dFdy(d))) * 0.75, 1e-4);
    vec4 c = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
#else
    vec4 c = texture(uTexture, vUV) * vColor;
#endif
    float f = clamp(vFog, 0.0, 1.0);
    // Additive light fades out rather than towards the fog colour.
    c.rgb = uAdditive > 0.5 ? c.rgb * (1.0 - f) : mix(c.rgb, uFogColor, f);
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Maps pixels to clip space with y = 0 at the bottom: on a 540×960 screen (270, 240) becomes (0,
// −0.5). Adding 0.5 before truncating rounds the kind to the nearest whole number. As vKind is
// flat, one vertex decides it for the whole triangle.
const char* const kBatch2DVertex = R"(#version 330 core
in vec3 aPosition;  // xy pixels
in vec2 aUV;
in vec4 aColor;
in float aExtra;    // kind
in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
flat out int vKind;
out vec4 vShape;
void main() {
    vUV = aUV;
    vColor = aColor;
    vKind = int(aExtra + 0.5);
    vShape = aShape;
    gl_Position = vec4(aPosition.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Kinds other than 0, 1 and 2 are plain colour. For kind 2, vUV is the offset from the centre and
// vShape holds half-size, corner radius and border width. With half-size (50, 20) and radius 8,
// the point (50, 0) gives q = (8, −12) and a distance of 0, so cover is 0.5. A border of 2 leaves
// a ring: 5 pixels inside, 0.5 − 5 + 2 clamps to 0. The fade runs half a pixel beyond the edge, so
// the quad needs that margin to show it whole.
const char* const kBatch2DFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
flat in int vKind;
in vec4 vShape;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vKind == 0) {
        c *= texture(uTexture, vUV);
    } else if (vKind == 1) {
        float d = texture(uAtlas, vUV).a;
        float w = max(length(vec2(dFdx(d), dFdy(d))) * 0.75, 1e-4);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    } else if (vKind == 2) {
        // Signed distance to a rounded rectangle centred on the origin, in pixels.
        vec2 q = abs(vUV) - vShape.xy + vShape.z;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        float cover = clamp(0.5 - dist, 0.0, 1.0);
        if (vShape.w > 0.0) cover *= clamp(0.5 + dist + vShape.w, 0.0, 1.0);
        c.a *= cover;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

}  // namespace rs::detail::shaders
