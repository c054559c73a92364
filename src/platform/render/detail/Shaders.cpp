#include "platform/render/detail/Shaders.h"

namespace rs::detail::shaders {

// Lighting is worked out per vertex: the game's meshes are low-poly and lit only diffusely, so it
// looks the same as per pixel, and a software renderer shades far fewer values. What a shadow can
// take away is kept apart (vDirect) so the fragment only scales it by the shadow-map lookup.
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
uniform float uShadowOn;      // 0 or 1
uniform float uShadowStrength;
uniform vec3 uCameraPos;
out vec3 vUV;                 // uv, alpha
out vec3 vAmbient;            // colour × (ambient + the direct light no shadow takes)
out vec3 vDirect;             // colour × the direct light a shadow takes away
out vec3 vEmission;
out vec3 vShadowPos;          // shadow-map uv and depth
out vec3 vFromCamera;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the inverse transpose; the cofactor matrix is that up to a scale,
    // which the normalisation removes (the determinant's sign is kept).
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    vec3 n = normalize(cof * aNormal * (det < 0.0 ? -1.0 : 1.0));
    vFromCamera = world.xyz - uCameraPos;
    if (uTwoSided > 0.5 && dot(n, vFromCamera) > 0.0) n = -n;
    vec4 color = aColor * iColor;
    vUV = vec3(aUV * iST.xy + iST.zw, color.a);
    if (uLit > 0.5) {
        vec3 direct = uLightColor * max(dot(n, -uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float shadowed = uShadowOn * uShadowStrength * iEmission.w;
        vAmbient = color.rgb * (ambient + direct * (1.0 - shadowed));
        vDirect = color.rgb * direct * shadowed;
    } else {
        vAmbient = color.rgb;
        vDirect = vec3(0.0);
    }
    vEmission = iEmission.rgb;
    // The light's projection is orthographic, so the lookup interpolates exactly.
    vShadowPos = (uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

// Defined by the renderer: SHADOW_TAPS 0 without shadows this frame, 1 for one hardware 2×2
// comparison, 4 for a 2×2 pattern of them (a softer edge); TEXTURED 0 for materials without a
// main texture (most of the game's), which then skip the lookup.
const char* const kLitFragment = R"(#version 330 core
in vec3 vUV;
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vEmission;
in vec3 vShadowPos;
in vec3 vFromCamera;
uniform sampler2D uBaseMap;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;    // half the tap spacing, in shadow-map uv
uniform vec3 uFogColor;
uniform vec3 uFog;            // start, 1 / (end − start), on
out vec4 fragColor;

// Outside the map the border reads as lit.
float Shadow() {
#if SHADOW_TAPS == 4
    vec2 t = uShadowTexel;
    return 0.25 * (texture(uShadowMap, vec3(vShadowPos.xy - t, vShadowPos.z)) +
                   texture(uShadowMap, vec3(vShadowPos.xy + vec2(t.x, -t.y), vShadowPos.z)) +
                   texture(uShadowMap, vec3(vShadowPos.xy + vec2(-t.x, t.y), vShadowPos.z)) +
                   texture(uShadowMap, vec3(vShadowPos.xy + t, vShadowPos.z)));
#elif SHADOW_TAPS == 1
    return texture(uShadowMap, vShadowPos);
#else
    return 1.0;
#endif
}

void main() {
#if TEXTURED
    vec4 base = texture(uBaseMap, vUV.xy);
#else
    const vec4 base = vec4(1.0);
#endif
    vec3 color = base.rgb * (vAmbient + vDirect * Shadow()) + vEmission;
    float fog = clamp((length(vFromCamera) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    fragColor = vec4(mix(color, uFogColor, fog), base.a * vUV.z);
}
)";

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

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle covering the screen, on the far plane.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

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

const char* const kWorldQuadVertex = R"(#version 330 core
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
in float aExtra;  // 1: fogged
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorldPos;
out float vFogged;
void main() {
    vUV = aUV;
    vColor = aColor;
    vWorldPos = aPosition;
    vFogged = aExtra;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kWorldQuadFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec3 vWorldPos;
in float vFogged;
uniform sampler2D uTexture;
uniform float uDistanceField;  // 1: uTexture is a font atlas
uniform float uAdditive;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
    vec4 c;
    if (uDistanceField > 0.5) {
        float d = texture(uTexture, vUV).a;
        float w = max(length(vec2(dFdx(d), dFdy(d))) * 0.75, 1e-4);
        c = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
    } else {
        c = texture(uTexture, vUV) * vColor;
    }
    if (uFog.z > 0.5 && vFogged > 0.5) {
        float f = clamp((distance(vWorldPos, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
        // Additive light fades out rather than towards the fog colour.
        c.rgb = uAdditive > 0.5 ? c.rgb * (1.0 - f) : mix(c.rgb, uFogColor, f);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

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
