#pragma once
// GLSL 3.30 sources of the renderer's programs.

namespace rs::detail::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;    // also unlit, through uLit = 0
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kWorldQuadVertex;  // sprites, billboards, world text
extern const char* const kWorldQuadFragment;
extern const char* const kBatch2DVertex;
extern const char* const kBatch2DFragment;

}  // namespace rs::detail::shaders
