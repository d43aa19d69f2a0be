#pragma once

#include <string>

namespace engine {

// A program written for one kind of surface (the ball, the cloth, the crowd),
// registered under a name in the ShaderLibrary and chosen by a CUSTOM
// material. The renderer wraps the code in its own stages, so it only writes
// what differs:
//
// `common`: declarations seen by both stages: `uniform`s named as the
//   material's parameters (a colour parameter arrives as the sRGB vec4 or vec3
//   it was written as; a texture as a sampler2D), helper functions, #defines.
// `vertex`: statements run for every vertex, in model space, before the
//   renderer places it. They may change VERTEX, NORMAL, UV, COLOR, VARYING0
//   and VARYING1, or set WORLD_VERTEX_SET = true with WORLD_VERTEX to place the
//   vertex in world space themselves (camera-facing squares). Readable:
//   MODEL_MATRIX (node x instance), VIEW_MATRIX, PROJECTION_MATRIX,
//   INV_VIEW_MATRIX, CAMERA_POSITION, OBJECT_POSITION, INSTANCE_COLOR,
//   INSTANCE_CUSTOM, TIME.
// `fragment`: statements that set ALBEDO (linear), ALPHA, EMISSION (linear),
//   ROUGHNESS, SPECULAR and NORMAL (world) and may `discard`. Readable: UV,
//   COLOR (vertex colour x instance colour, as written: sRGB, unconverted),
//   LOCAL_POSITION (model space), WORLD_POSITION, OBJECT_POSITION, VIEW_DIR
//   (unit, surface to camera), INSTANCE_COLOR, INSTANCE_CUSTOM, VARYING0/1,
//   FRONT_FACING, TIME, and the scene's AMBIENT_LIGHT, LIGHT_DIRECTION (toward
//   the main light), LIGHT_COLOR, FOG_COLOR and FOG_AMOUNT. The renderer then
//   lights the surface as `lighting` says, adds fog and tone maps it.
//
// Helpers in both stages: srgb_to_linear(vec3 / vec4).
struct CustomShader {
    enum class Lighting {
        UNSHADED,  // ALBEDO + EMISSION as they are
        TOON,      // banded diffuse, no specular
        STANDARD,  // smooth diffuse with a specular highlight from ROUGHNESS and SPECULAR
    };

    std::string common;
    std::string vertex;
    std::string fragment;
    Lighting lighting = Lighting::UNSHADED;
};

}  // namespace engine
