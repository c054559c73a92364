#include "platform/render/detail/Shaders.h"

namespace rs::detail::shaders {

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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
out vec4 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the inverse transpose; the cofactor matrix is that up to a scale,
    // which the normalisation removes (the determinant's sign is kept).
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    vWorldPos = world.xyz;
    vNormal = normalize(cof * aNormal * (det < 0.0 ? -1.0 : 1.0));
    vUV = aUV * iST.xy + iST.zw;
    vColor = aColor * iColor;
    vEmission = iEmission;
    vShadowPos = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
in vec4 vEmission;
uniform sampler2D uBaseMap;
uniform sampler2DShadow uShadowMap;
uniform float uLit;
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;     // colour × intensity; zero without a light
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowOn;      // 0 or 1
uniform float uShadowStrength;
uniform vec2 uShadowTexel;    // PCF tap spacing in shadow-map uv
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;            // start, 1 / (end − start), on
out vec4 fragColor;

float Shadow() {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // 3×3 taps of the hardware 2×2 comparison: a soft 4×4-texel penumbra.
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z));
    return lit / 9.0;
}

void main() {
    vec4 base = texture(uBaseMap, vUV) * vColor;
    vec3 color = base.rgb;
    if (uLit > 0.5) {
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        float ndl = max(dot(n, -uLightDir), 0.0);
        float shadow = 1.0;
        if (uShadowOn > 0.5 && vEmission.w > 0.5 && ndl > 0.0) shadow = mix(1.0, Shadow(), uShadowStrength);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        color = base.rgb * (ambient + uLightColor * ndl * shadow);
    }
    color += vEmission.rgb;
    if (uFog.z > 0.5) {
        float f = clamp((distance(vWorldPos, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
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
