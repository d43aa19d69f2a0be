#include "src/game/venue/crowd.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/look.hpp"

namespace tarku {

namespace {

using engine::Color;
using engine::PrimitiveMeshes;
using Surface = engine::Mesh::Surface;

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
// The face and the sunglasses were drawn for a head of radius 0.32.
constexpr float FACE_K = Crowd::HEAD_R / 0.32f;

// Segments around and rings of one round shape.
struct Grid {
    int segments, rings;
};

// How finely each kind of shape is cut at one detail. The crowd is vertex
// bound, so every cut is the least that still reads as the same shapes at the
// size the detail is drawn at: NEAR for heads up to about 80 pixels tall, MID
// up to about 55 and FAR under about 28. The arms' ends hide in the sleeve
// and the hand, so one ring does them at every detail; eyes, cheeks and hands
// are only a few pixels across.
struct Cut {
    Grid torso, leg, arm, sleeve, stick;
    Grid head;  // the head and the hair pieces over it
    Grid hand;
    Grid eye, cheek;  // the eyes, taller than wide, need more rings than the flat cheeks
    Grid lens;
    int brim_segments, pole_segments;
};
constexpr Cut CUTS[3] = {
    {{8, 2}, {8, 2}, {8, 1}, {8, 2}, {8, 2}, {12, 7}, {8, 4}, {8, 4}, {6, 3}, {10, 5}, 14, 6},
    {{8, 2}, {6, 1}, {6, 1}, {6, 2}, {6, 1}, {10, 5}, {6, 3}, {6, 4}, {4, 3}, {6, 3}, 10, 4},
    {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {8, 4}, {4, 2}, {4, 3}, {4, 2}, {4, 2}, 8, 4},
};

Surface capsule(const Grid& grid, float r, float h) {
    return PrimitiveMeshes::capsule(r, std::max(h, 2.0f * r), grid.segments, grid.rings);
}

Surface sphere(const Grid& grid, float r) {
    return PrimitiveMeshes::sphere(r, grid.segments, grid.rings);
}

// The half of a shape in front of its centre (toward -z), the triangles
// wholly behind it left out: an eye, a cheek or the mouth sunk into the head
// shows only that half from anywhere.
Surface front_half(const Surface& shape) {
    Surface out;
    std::vector<uint32_t> renumbered(shape.positions.size(), UINT32_MAX);
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        const uint32_t* tri = &shape.indices[t];
        if (shape.positions[tri[0]].z >= 0.0f && shape.positions[tri[1]].z >= 0.0f &&
            shape.positions[tri[2]].z >= 0.0f)
            continue;
        for (int k = 0; k < 3; ++k) {
            uint32_t& index = renumbered[tri[k]];
            if (index == UINT32_MAX) {
                index = uint32_t(out.positions.size());
                out.positions.push_back(shape.positions[tri[k]]);
                out.normals.push_back(shape.normals[tri[k]]);
                if (!shape.uvs.empty()) out.uvs.push_back(shape.uvs[tri[k]]);
            }
            out.indices.push_back(index);
        }
    }
    return out;
}

// Which block a seat falls in: every seat of a stand faces the court the same
// way, so the seat's facing (a quarter turn each) tells its stand; the long
// stands along the sides are halved at the net, one team's half each.
int block_key(const SpectatorSeat& seat) {
    int facing = int(std::lround(seat.yaw / (0.25f * TAU)));
    facing = ((facing % 4) + 4) % 4;
    bool along_x = facing % 2 == 0;  // faces -z or +z: a side stand
    return facing * 2 + (along_x && seat.pos.x >= 0.0f ? 1 : 0);
}

// The room a spectator takes around its seat point, cheering arms and the
// flag held up included.
constexpr glm::vec3 REACH_LOW{-0.9f, -0.7f, -0.9f};
constexpr glm::vec3 REACH_HIGH{0.9f, 2.2f, 0.9f};

float distance_to(const engine::Aabb& box, const glm::vec3& p) {
    glm::vec3 nearest = glm::clamp(p, box.position, box.end());
    return glm::length(p - nearest);
}

Color lightened_by(const Color& c, float amount) {
    return Color(c.r + (1.0f - c.r) * amount, c.g + (1.0f - c.g) * amount, c.b + (1.0f - c.b) * amount, c.a);
}

float uniform(engine::Rng& rng, float from, float to) {
    return from + (to - from) * float(rng.randf());
}

float smoothstep01(float e0, float e1, float x) {
    float s = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

float fract(float x) {
    return x - std::floor(x);
}

glm::vec3 rot_x(const glm::vec3& p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
glm::vec3 rot_y(const glm::vec3& p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}
glm::vec3 rot_z(const glm::vec3& p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// The one program of every layer. The variant defines pick the lighting and
// the outline shell; the part define picks which limb rule moves the layer.
// Colours arrive as sRGB (the players' materials convert theirs, so the crowd
// does the same to match them).
constexpr const char* CODE_COMMON = R"(
uniform int part;
uniform float shade;
uniform float grow;
uniform vec4 ink;
uniform float neck_y;
uniform vec2 shoulder;
uniform float t;
uniform vec2 cheer;
uniform float hype;
uniform vec3 ball;
uniform float ola_pos;
uniform float ola_amp;

vec3 crowd_rot_x(vec3 p, float a) { float c = cos(a); float s = sin(a); return vec3(p.x, p.y * c - p.z * s, p.y * s + p.z * c); }
vec3 crowd_rot_y(vec3 p, float a) { float c = cos(a); float s = sin(a); return vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c); }
vec3 crowd_rot_z(vec3 p, float a) { float c = cos(a); float s = sin(a); return vec3(p.x * c - p.y * s, p.x * s + p.y * c, p.z); }
)";

constexpr const char* CODE_VERTEX = R"(
#ifdef CROWD_OUTLINE
    VERTEX += NORMAL * grow;
#endif
    float ph = INSTANCE_CUSTOM.x * 6.2832;
    float team = INSTANCE_CUSTOM.y;
    float mode = floor(INSTANCE_CUSTOM.w + 0.001);
    float energy = fract(INSTANCE_CUSTOM.w);
    float mine = team < 0.5 ? cheer.x : cheer.y;
    float other = team < 0.5 ? cheer.y : cheer.x;
    float sad = clamp(1.5 * other, 0.0, 1.0) * (1.0 - mine);
    float d = fract(INSTANCE_CUSTOM.z - ola_pos + 0.5) - 0.5;
    float ola = ola_amp * exp(-d * d / 0.0015) * (1.0 - mine);
    float speed = 0.8 + 0.5 * energy;
    float jump = mine * abs(sin(7.5 * speed * t + ph)) * (0.16 + 0.24 * energy);
    float bob = (0.015 + 0.05 * hype * energy) * sin((2.0 + 5.0 * hype) * t + ph);
    float lift = jump + bob + 0.28 * ola - 0.05 * sad;
    vec3 b = transpose(mat3(MODEL_MATRIX)) * (ball - MODEL_MATRIX[3].xyz);
    float yaw = clamp(atan(-b.x, -b.z), -1.1, 1.1);
#if CROWD_PART == 1
    {
        float tilt = 0.07 * sin(1.3 * t + 2.0 * ph) + 0.3 * mine - 0.45 * sad + 0.2 * ola;
        vec3 neck = vec3(0.0, neck_y, 0.0);
        VERTEX = crowd_rot_y(crowd_rot_x(VERTEX - neck, tilt), 0.7 * yaw) + neck;
        NORMAL = crowd_rot_y(crowd_rot_x(NORMAL, tilt), 0.7 * yaw);
    }
#elif CROWD_PART >= 2
    {
#if CROWD_PART == 3
        VERTEX.z += sin(7.0 * t + ph - 5.0 * UV.x) * 0.13 * UV.x;
#endif
        float side = VERTEX.x >= 0.0 ? 1.0 : -1.0;
        float clap_w = smoothstep(0.62, 0.85, 0.5 + 0.5 * sin(0.31 * t + 5.0 * ph) + 0.3 * hype * energy);
        float beat = 0.5 + 0.5 * sin(13.0 * t + ph);
        beat *= beat;
        float raise = mix(0.12 + 0.05 * sin(1.7 * t + ph), 1.3, clap_w);
        float spread = mix(0.12, mix(0.15, -0.85, beat), clap_w);
        float c_raise = 2.75 + 0.3 * sin(14.0 * t + ph + 1.6 * side);
        float c_spread = 0.5;
        if (mode > 0.5 && mode < 1.5) {
            float bang = 0.5 + 0.5 * sin((5.0 + 6.0 * hype) * t + ph);
            raise = 1.9 + 0.12 * sin(2.0 * t + ph);
            spread = mix(-0.32, 0.22, bang);
            c_raise = 2.6 + 0.15 * sin(14.0 * t + ph);
            c_spread = mix(-0.3, 0.45, 0.5 + 0.5 * sin(16.0 * t + ph));
        } else if (mode > 1.5 && side > 0.0) {
            raise = 2.85;
            spread = 0.4 * sin(2.4 * t + ph);
            c_raise = 2.9;
            c_spread = 0.75 * sin(6.0 * t + ph);
        }
        raise = mix(raise, c_raise, mine);
        spread = mix(spread, c_spread, mine);
        raise = mix(raise, 2.95, sad);
        spread = mix(spread, 0.12, sad);
        raise = mix(raise, 3.0, ola);
        spread = mix(spread, 0.35, ola);
        vec3 pivot = vec3(shoulder.x * side, shoulder.y, 0.0);
        VERTEX = crowd_rot_x(crowd_rot_z(VERTEX - pivot, side * spread), raise) + pivot;
        NORMAL = crowd_rot_x(crowd_rot_z(NORMAL, side * spread), raise);
    }
#endif
    VERTEX = crowd_rot_y(VERTEX, 0.3 * yaw);
    NORMAL = crowd_rot_y(NORMAL, 0.3 * yaw);
    VERTEX.y += lift;
)";

constexpr const char* CODE_FRAGMENT = R"(
#if defined(CROWD_OUTLINE)
    ALBEDO = srgb_to_linear(ink.rgb);
#elif defined(CROWD_FLAT)
    ALBEDO = srgb_to_linear(COLOR.rgb);
#else
    ALBEDO = srgb_to_linear(COLOR.rgb) * shade;
    ROUGHNESS = 1.0;
    SPECULAR = 0.0;
#endif
)";

// The part is compiled in rather than read from the uniform: the software
// renderer runs both sides of a branch on every vertex, and the arms' rule
// alone costs more than all the rest of the program.
engine::CustomShader variant_program(const char* define, engine::CustomShader::Lighting lighting,
                                     Crowd::Part part) {
    engine::CustomShader shader;
    shader.common = "#define CROWD_PART " + std::to_string(int(part)) + "\n" +
                    std::string(define ? std::string("#define ") + define + "\n" : std::string()) +
                    CODE_COMMON;
    shader.vertex = CODE_VERTEX;
    shader.fragment = CODE_FRAGMENT;
    shader.lighting = lighting;
    return shader;
}

// Turns +y onto `dir` by the shortest arc.
glm::mat3 aim_y(const glm::vec3& dir) {
    return glm::mat3_cast(glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), glm::normalize(dir)));
}

}  // namespace

Crowd::Crowd() : engine::Node3D(NODE_NAME) {}

std::string Crowd::program_name(const char* variant, Part part) {
    return std::string(variant) + "_part" + std::to_string(int(part));
}

void Crowd::_register_programs() {
    static std::once_flag once;
    std::call_once(once, [] {
        using L = engine::CustomShader::Lighting;
        auto& library = engine::ShaderLibrary::get();
        for (Part part : {BODY, HEAD, ARM, CLOTH}) {
            library.add_program(program_name(PROGRAM_TOON, part), variant_program(nullptr, L::TOON, part));
            library.add_program(program_name(PROGRAM_FLAT, part),
                                variant_program("CROWD_FLAT", L::UNSHADED, part));
            library.add_program(program_name(PROGRAM_CLOTH, part),
                                variant_program("CROWD_CLOTH", L::TOON, part));
            library.add_program(program_name(PROGRAM_OUTLINE, part),
                                variant_program("CROWD_OUTLINE", L::UNSHADED, part));
        }
    });
}

Surface Crowd::_merge(const std::vector<Piece>& pieces) {
    Surface out;
    for (const Piece& piece : pieces) {
        glm::mat3 rotation = piece.rotation.value_or(glm::mat3(1.0f));
        glm::mat3 m =
            rotation * glm::mat3(glm::vec3(piece.scale.x, 0.0f, 0.0f), glm::vec3(0.0f, piece.scale.y, 0.0f),
                                 glm::vec3(0.0f, 0.0f, piece.scale.z));
        glm::mat3 normal_m = glm::transpose(glm::inverse(m));
        auto offset = uint32_t(out.positions.size());
        const Surface& s = piece.mesh;
        for (size_t i = 0; i < s.positions.size(); ++i) {
            out.positions.push_back(m * s.positions[i] + piece.position);
            glm::vec3 n = i < s.normals.size() ? normal_m * s.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
            out.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : n);
            out.uvs.push_back(i < s.uvs.size() ? s.uvs[i] : glm::vec2(0.0f));
            out.colors.push_back(piece.color.to_vec4());
        }
        for (uint32_t index : s.indices) out.indices.push_back(index + offset);
    }
    return out;
}

Surface Crowd::_face_mesh(Detail detail) {
    const Cut& cut = CUTS[detail];
    const float k = FACE_K;
    const glm::vec3 head(0.0f, HEAD_Y, 0.0f);
    std::vector<Piece> pieces;
    for (float s : {-1.0f, 1.0f}) {
        pieces.push_back(Piece{front_half(sphere(cut.eye, 0.045f * k)),
                               head + glm::vec3(0.11f * s, -0.03f, -0.29f) * k, glm::vec3(1.0f, 1.35f, 0.6f),
                               std::nullopt, FACE_INK});
        pieces.push_back(Piece{front_half(sphere(cut.cheek, 0.05f * k)),
                               head + glm::vec3(0.18f * s, -0.1f, -0.25f) * k, glm::vec3(1.0f, 0.55f, 0.35f),
                               std::nullopt, BLUSH});
    }
    pieces.push_back(Piece{front_half(PrimitiveMeshes::box(glm::vec3(0.06f, 0.016f, 0.01f) * k)),
                           head + glm::vec3(0.0f, -0.14f, -0.288f) * k, glm::vec3(1.0f), std::nullopt,
                           Color(0.35f, 0.15f, 0.15f)});
    return _merge(pieces);
}

Surface Crowd::_cloth_mesh(const glm::vec3& at, const glm::vec2& size) {
    constexpr int QUADS = 6;
    Surface out;
    auto vertex = [&](float u, float v) {
        out.positions.push_back(at + glm::vec3(u * size.x, -v * size.y, 0.0f));
        out.normals.emplace_back(0.0f, 0.0f, -1.0f);
        out.uvs.emplace_back(u, v);
        out.colors.emplace_back(1.0f);
        out.indices.push_back(uint32_t(out.indices.size()));
    };
    for (int q = 0; q < QUADS; ++q) {
        float u0 = float(q) / QUADS, u1 = float(q + 1) / QUADS;
        // Clockwise seen from -z, where the normal points.
        vertex(u0, 0.0f);
        vertex(u0, 1.0f);
        vertex(u1, 0.0f);
        vertex(u1, 0.0f);
        vertex(u0, 1.0f);
        vertex(u1, 1.0f);
    }
    return out;
}

void Crowd::build(const std::vector<SpectatorSeat>& seats, const std::array<Color, 2>& team_colors,
                  engine::Rng& rng, bool beach) {
    _register_programs();
    const size_t n = seats.size();
    // Every detail of a layer from one recipe of shapes.
    auto shapes = [](auto make) { return Shapes{make(CUTS[NEAR]), make(CUTS[MID]), make(CUTS[FAR])}; };
    _people.assign(n, Spectator{});
    for (size_t i = 0; i < n; ++i) {
        Spectator& p = _people[i];
        float jx = uniform(rng, -0.07f, 0.07f);
        float jz = uniform(rng, -0.07f, 0.07f);
        glm::vec3 pos = seats[i].pos + glm::vec3(jx, 0.0f, jz);
        float s = uniform(rng, 0.85f, 1.05f);
        float yaw = seats[i].yaw + uniform(rng, -0.2f, 0.2f);
        p.xform =
            engine::Transform3D(engine::Transform3D::basis_from_euler(glm::vec3(0.0f, yaw, 0.0f)) * s, pos);
        p.team = pos.x < 0.0f ? 0 : 1;
        float r = float(rng.randf());
        p.mode = r < STICKS_CHANCE ? STICKS : (r < STICKS_CHANCE + FLAG_CHANCE ? FLAG : PLAIN);
        float phase = float(rng.randf());
        float energy = uniform(rng, 0.3f, 0.95f);
        float angle = fract(std::atan2(pos.z, pos.x) / TAU);
        p.custom = glm::vec4(phase, float(p.team), angle, float(p.mode) + energy);
        float u = float(rng.randf());
        const Color& team = team_colors[size_t(p.team)];
        if (beach && u >= 0.45f) {
            p.shirt = BEACH_SHIRTS[size_t(rng.randi_range(0, 5))];
        } else if (u < 0.5f) {
            p.shirt = team;
        } else if (u < 0.62f) {
            p.shirt = lightened_by(team, 0.3f);
        } else if (u < 0.8f) {
            p.shirt = Color(0.95f, 0.95f, 0.95f);
        } else if (u < 0.9f) {
            p.shirt = Color(1.0f, 0.82f, 0.15f);
        } else {
            p.shirt = Color(0.16f, 0.16f, 0.2f);
        }
        p.skin = Color::from_rgb24(Look::SKINS[size_t(rng.randi_range(0, 5))]);
    }
    for (Spectator& p : _people) {
        p.pants = PANTS[size_t(rng.randi_range(0, 3))];
        bool natural = rng.randf() < 0.9;
        int hair =
            natural ? int(rng.randi_range(0, Look::HAIR_FUN - 1)) : int(rng.randi_range(Look::HAIR_FUN, 8));
        p.hair = Color::from_rgb24(Look::HAIR_COLORS[size_t(hair)]);
    }

    auto ids_where = [&](auto pred) {
        std::vector<int> ids;
        for (size_t i = 0; i < n; ++i)
            if (pred(_people[i])) ids.push_back(int(i));
        return ids;
    };
    auto colors_of = [&](const std::vector<int>& ids, auto pick) {
        std::vector<Color> colors;
        colors.reserve(ids.size());
        for (int id : ids) colors.push_back(pick(_people[size_t(id)]));
        return colors;
    };
    auto everyone = ids_where([](const Spectator&) { return true; });

    _make_blocks(seats);
    {
        _layer(
            "legs", shapes([](const Cut& cut) {
                std::vector<Piece> legs;
                for (float s : {-1.0f, 1.0f})
                    legs.push_back(Piece{capsule(cut.leg, 0.075f, 0.3f), glm::vec3(0.09f * s, 0.15f, 0.0f)});
                return _merge(legs);
            }),
            BODY, everyone, colors_of(everyone, [](auto& p) { return p.pants; }), Variant::TOON);
        _layer("torso", shapes([](const Cut& cut) {
                   return _merge({Piece{capsule(cut.torso, BODY_R, 0.52f), glm::vec3(0.0f, 0.43f, 0.0f),
                                        glm::vec3(1.0f, 1.0f, 0.85f)}});
               }),
               BODY, everyone, colors_of(everyone, [](auto& p) { return p.shirt; }), Variant::TOON);
        _layer("head", shapes([](const Cut& cut) {
                   return _merge({Piece{sphere(cut.head, HEAD_R), glm::vec3(0.0f, HEAD_Y, 0.0f)}});
               }),
               HEAD, everyone, colors_of(everyone, [](auto& p) { return p.skin; }), Variant::TOON);
        _layer("face", Shapes{_face_mesh(NEAR), _face_mesh(MID), _face_mesh(FAR)}, HEAD, everyone,
               std::vector<Color>(n, Color(1.0f, 1.0f, 1.0f)), Variant::FLAT);
    }

    for (Spectator& p : _people) {
        float h = float(rng.randf());
        p.hair_piece = h < HAIR_CAP_CHANCE                              ? 1
                       : h < HAIR_CAP_CHANCE + AFRO_CHANCE              ? 2
                       : h < HAIR_CAP_CHANCE + AFRO_CHANCE + HAT_CHANCE ? 3
                                                                        : 0;
    }
    auto hair_of = [](auto& p) { return p.hair; };
    auto caps = ids_where([](const Spectator& p) { return p.hair_piece == 1; });
    _layer("hair_cap", shapes([](const Cut& cut) {
               return _merge({Piece{sphere(cut.head, HEAD_R * 1.078f), glm::vec3(0.0f, 1.016f, 0.028f),
                                    glm::vec3(1.0f, 0.85f, 1.0f)}});
           }),
           HEAD, caps, colors_of(caps, hair_of), Variant::TOON);
    auto afros = ids_where([](const Spectator& p) { return p.hair_piece == 2; });
    _layer("afro", shapes([](const Cut& cut) {
               return _merge({Piece{sphere(cut.head, 0.37f), glm::vec3(0.0f, 1.11f, 0.11f),
                                    glm::vec3(1.08f, 0.92f, 0.95f)}});
           }),
           HEAD, afros, colors_of(afros, hair_of), Variant::TOON);

    if (beach) {
        for (Spectator& p : _people)
            if (p.hair_piece == 3 && rng.randf() < STRAW_CHANCE) p.hair_piece = 4;
        auto straws = ids_where([](const Spectator& p) { return p.hair_piece == 4; });
        _layer("straw_hat", shapes([](const Cut& cut) {
                   return _merge({Piece{sphere(cut.head, HEAD_R * 1.04f), glm::vec3(0.0f, 1.05f, 0.02f),
                                        glm::vec3(1.0f, 0.8f, 1.0f)},
                                  Piece{PrimitiveMeshes::cylinder(0.5f, 0.52f, 0.04f, cut.brim_segments, 1),
                                        glm::vec3(0.0f, 1.07f, 0.0f)}});
               }),
               HEAD, straws, std::vector<Color>(straws.size(), STRAW), Variant::TOON);
        for (Spectator& p : _people) p.sunglasses = rng.randf() < SUNGLASSES_CHANCE;
        auto glasses = ids_where([](const Spectator& p) { return p.sunglasses; });
        _layer("sunglasses", shapes([](const Cut& cut) {
                   const float k = FACE_K;
                   const glm::vec3 head(0.0f, HEAD_Y, 0.0f);
                   std::vector<Piece> lenses;
                   for (float s : {-1.0f, 1.0f})
                       lenses.push_back(Piece{sphere(cut.lens, 0.075f * k),
                                              glm::vec3(0.11f * s, -0.02f, -0.3f) * k + head,
                                              glm::vec3(1.0f, 0.8f, 0.35f)});
                   lenses.push_back(Piece{PrimitiveMeshes::box(glm::vec3(0.08f, 0.02f, 0.02f) * k),
                                          glm::vec3(0.0f, 0.0f, -0.315f) * k + head});
                   return _merge(lenses);
               }),
               HEAD, glasses, std::vector<Color>(glasses.size(), Color(0.08f, 0.08f, 0.1f)), Variant::FLAT);
    }

    auto hats = ids_where([](const Spectator& p) { return p.hair_piece == 3; });
    const auto& tc = team_colors;
    _layer("team_cap", shapes([](const Cut& cut) {
               return _merge({Piece{sphere(cut.head, HEAD_R * 1.06f), glm::vec3(0.0f, 1.02f, 0.02f),
                                    glm::vec3(1.0f, 0.72f, 1.0f)},
                              Piece{PrimitiveMeshes::box(glm::vec3(0.3f, 0.035f, 0.24f)),
                                    glm::vec3(0.0f, 1.05f, -0.3f)}});
           }),
           HEAD, hats, colors_of(hats, [&](auto& p) { return tc[size_t(p.team)]; }), Variant::TOON);

    _layer("arms", shapes([](const Cut& cut) {
               std::vector<Piece> arms;
               for (float s : {-1.0f, 1.0f}) {
                   arms.push_back(Piece{capsule(cut.arm, 0.062f, 0.3f), glm::vec3(0.24f * s, 0.445f, 0.0f)});
                   arms.push_back(Piece{sphere(cut.hand, 0.075f), glm::vec3(0.24f * s, 0.28f, 0.0f)});
               }
               return _merge(arms);
           }),
           ARM, everyone, colors_of(everyone, [](auto& p) { return p.skin; }), Variant::TOON);
    _layer("sleeves", shapes([](const Cut& cut) {
               std::vector<Piece> sleeves;
               for (float s : {-1.0f, 1.0f})
                   sleeves.push_back(
                       Piece{capsule(cut.sleeve, 0.085f, 0.17f), glm::vec3(0.24f * s, 0.54f, 0.0f)});
               return _merge(sleeves);
           }),
           ARM, everyone, colors_of(everyone, [](auto& p) { return p.shirt; }), Variant::TOON);

    for (Spectator& p : _people)
        p.stick = rng.randf() < 0.75 ? lightened_by(tc[size_t(p.team)], 0.15f) : Color(1.0f, 0.85f, 0.2f);
    auto stickers = ids_where([](const Spectator& p) { return p.mode == STICKS; });
    _layer("sticks", shapes([](const Cut& cut) {
               std::vector<Piece> sticks;
               for (float s : {-1.0f, 1.0f}) {
                   glm::vec3 d = glm::normalize(glm::vec3(0.15f * s, -0.6f, -0.8f));
                   sticks.push_back(Piece{capsule(cut.stick, 0.065f, 0.9f),
                                          glm::vec3(0.24f * s, 0.28f, 0.0f) + 0.38f * d, glm::vec3(1.0f),
                                          aim_y(d)});
               }
               return _merge(sticks);
           }),
           ARM, stickers, colors_of(stickers, [](auto& p) { return p.stick; }), Variant::TOON);
    auto flags = ids_where([](const Spectator& p) { return p.mode == FLAG; });
    _layer("flag_pole", shapes([](const Cut& cut) {
               return _merge({Piece{PrimitiveMeshes::cylinder(0.022f, 0.022f, 1.5f, cut.pole_segments, 1),
                                    glm::vec3(0.24f, 0.28f, 0.0f) + glm::vec3(0.0f, -0.6f, 0.0f)}});
           }),
           ARM, flags, std::vector<Color>(flags.size(), Color(0.3f, 0.3f, 0.34f)), Variant::NO_OUTLINE);
    Surface cloth = _cloth_mesh(glm::vec3(0.24f, -0.52f, 0.0f), glm::vec2(0.8f, 0.5f));
    _layer("flag_cloth", Shapes{cloth, cloth, cloth}, CLOTH, flags,
           colors_of(flags, [&](auto& p) { return tc[size_t(p.team)]; }), Variant::CLOTH);
}

void Crowd::_make_blocks(const std::vector<SpectatorSeat>& seats) {
    _block_of.assign(seats.size(), 0);
    std::vector<int> block_of_key;
    for (size_t i = 0; i < seats.size(); ++i) {
        const Spectator& p = _people[i];
        int key = block_key(seats[i]);
        if (size_t(key) >= block_of_key.size()) block_of_key.resize(size_t(key) + 1, -1);
        int& block = block_of_key[size_t(key)];
        engine::Aabb reach{p.xform.origin + REACH_LOW, REACH_HIGH - REACH_LOW};
        glm::vec3 head = p.xform.xform(glm::vec3(0.0f, HEAD_Y, 0.0f));
        if (block < 0) {
            block = int(_blocks.size());
            Block b;
            b.node = make_child<engine::Node3D>("Block" + std::to_string(block));
            b.bounds = reach;
            b.heads = engine::Aabb{head, glm::vec3(0.0f)};
            _blocks.push_back(b);
        } else {
            Block& b = _blocks[size_t(block)];
            b.bounds.expand_to(reach.position);
            b.bounds.expand_to(reach.end());
            b.heads.expand_to(head);
        }
        _block_of[i] = block;
    }
}

void Crowd::_layer(const std::string& name, Shapes shapes, Part part, const std::vector<int>& ids,
                   const std::vector<Color>& colors, Variant variant) {
    if (ids.empty()) return;
    const char* program = variant == Variant::FLAT    ? PROGRAM_FLAT
                          : variant == Variant::CLOTH ? PROGRAM_CLOTH
                                                      : PROGRAM_TOON;
    std::shared_ptr<engine::Material> material = _material(part, program);
    if (variant == Variant::CLOTH) material->set_cull_mode(engine::Material::CullMode::DISABLED);
    if (variant == Variant::TOON) {
        auto outline = _material(part, PROGRAM_OUTLINE);
        outline->set_cull_mode(engine::Material::CullMode::FRONT);
        material->set_next_pass(outline);
    }
    Layer layer;
    layer.name = name;
    for (int detail : {NEAR, MID, FAR})
        layer.meshes[size_t(detail)] =
            engine::Mesh::from_surface(std::move(shapes[size_t(detail)]), material);

    // The layer's wearers block by block, each block keeping seat order.
    std::vector<std::vector<size_t>> by_block(_blocks.size());
    for (size_t k = 0; k < ids.size(); ++k) by_block[size_t(_block_of[size_t(ids[k])])].push_back(k);
    const size_t index = _layer_list.size();
    for (size_t b = 0; b < _blocks.size(); ++b) {
        if (by_block[b].empty()) continue;
        Block& block = _blocks[b];
        auto multimesh = engine::MultiMesh::create();
        multimesh->set_mesh(layer.meshes[size_t(block.detail)]);
        multimesh->set_use_colors(true);
        multimesh->set_use_custom_data(true);
        multimesh->set_instance_count(int(by_block[b].size()));
        std::vector<int> spectators;
        for (size_t j = 0; j < by_block[b].size(); ++j) {
            size_t k = by_block[b][j];
            const Spectator& p = _people[size_t(ids[k])];
            multimesh->set_instance_transform(int(j), p.xform);
            multimesh->set_instance_color(int(j), colors[k]);
            multimesh->set_instance_custom_data(int(j), p.custom);
            spectators.push_back(ids[k]);
        }
        auto* node = block.node->make_child<engine::MultiMeshInstance3D>(name);
        node->set_multimesh(std::move(multimesh));
        node->set_material_override(material);
        node->set_cast_shadow(false);
        block.layers.emplace_back(node, index);
        layer.nodes.push_back(node);
        layer.spectators.push_back(std::move(spectators));
        _layers.push_back(node);
    }
    _layer_list.push_back(std::move(layer));
    _layer_names.push_back(name);
}

std::shared_ptr<engine::Material> Crowd::_material(Part part, const char* program) {
    auto material = engine::Material::create(engine::Material::Kind::CUSTOM);
    material->set_program(program_name(program, part));
    material->set_parameter("part", int(part));
    material->set_parameter("shade", Feel::toon_albedo());
    material->set_parameter("grow", OUTLINE);
    material->set_parameter("ink", engine::Material::ColorParam{Feel::INK});
    material->set_parameter("neck_y", NECK_Y);
    material->set_parameter("shoulder", glm::vec2(SHOULDER));
    material->set_receive_shadows(false);
    material->set_specular_enabled(false);
    _materials.push_back(material);
    return material;
}

void Crowd::process(double delta) {
    time += delta;
    // The program measures the ball in world space; the show hands it in the venue's frame.
    const engine::Transform3D venue = global_transform();
    glm::vec3 world_ball = venue.xform(ball);
    for (const auto& material : _materials) {
        material->set_parameter("t", float(time));
        material->set_parameter("cheer", cheer);
        material->set_parameter("hype", hype);
        material->set_parameter("ball", world_ball);
        material->set_parameter("ola_pos", ola_pos);
        material->set_parameter("ola_amp", ola_amp);
    }
    if (const engine::Camera3D* camera = engine::Camera3D::current_of_world(this))
        choose_detail(venue.xform_inv(camera->global_position()));
}

void Crowd::choose_detail(const glm::vec3& viewer) {
    for (Block& block : _blocks) {
        float distance = distance_to(block.heads, viewer);
        Detail wanted = distance > FAR_DETAIL_DISTANCE ? FAR : distance > MID_DETAIL_DISTANCE ? MID : NEAR;
        if (wanted == block.detail) continue;
        block.detail = wanted;
        for (auto& [node, layer] : block.layers)
            node->multimesh()->set_mesh(_layer_list[layer].meshes[size_t(wanted)]);
    }
}

const Crowd::Layer* Crowd::_find(const std::string& name) const {
    for (const Layer& layer : _layer_list)
        if (layer.name == name) return &layer;
    return nullptr;
}

std::vector<Crowd::Instance> Crowd::layer_instances(const std::string& name) const {
    std::vector<Instance> out;
    const Layer* layer = _find(name);
    if (!layer) return out;
    for (size_t n = 0; n < layer->nodes.size(); ++n) {
        const engine::MultiMesh& mm = *layer->nodes[n]->multimesh();
        for (int k = 0; k < mm.instance_count(); ++k)
            out.push_back(Instance{layer->spectators[n][size_t(k)], mm.instance_transform(k),
                                   mm.instance_color(k), mm.instance_custom_data(k)});
    }
    std::sort(out.begin(), out.end(),
              [](const Instance& a, const Instance& b) { return a.spectator < b.spectator; });
    return out;
}

int Crowd::draw_count() const {
    int draws = 0;
    for (const auto* node : _layers) draws += node->material_override()->next_pass() ? 2 : 1;
    return draws;
}

int64_t Crowd::triangle_count() const {
    int64_t triangles = 0;
    for (const auto* node : _layers) {
        const auto& mm = node->multimesh();
        int64_t passes = node->material_override()->next_pass() ? 2 : 1;
        triangles += int64_t(mm->mesh()->surface(0)->triangle_count()) * mm->instance_count() * passes;
    }
    return triangles;
}

glm::vec3 Crowd::animate(glm::vec3 v, float cloth_u, int part, const glm::vec4& custom,
                         const engine::Transform3D& instance, const Inputs& in) {
    const float t = in.t;
    float ph = custom.x * 6.2832f;
    float mode = std::floor(custom.w + 0.001f);
    float energy = fract(custom.w);
    float mine = custom.y < 0.5f ? in.cheer.x : in.cheer.y;
    float other = custom.y < 0.5f ? in.cheer.y : in.cheer.x;
    float sad = std::clamp(1.5f * other, 0.0f, 1.0f) * (1.0f - mine);
    float d = fract(custom.z - in.ola_pos + 0.5f) - 0.5f;
    float ola = in.ola_amp * std::exp(-d * d / 0.0015f) * (1.0f - mine);
    float speed = 0.8f + 0.5f * energy;
    float jump = mine * std::abs(std::sin(7.5f * speed * t + ph)) * (0.16f + 0.24f * energy);
    float bob = (0.015f + 0.05f * in.hype * energy) * std::sin((2.0f + 5.0f * in.hype) * t + ph);
    float lift = jump + bob + 0.28f * ola - 0.05f * sad;
    glm::vec3 b = glm::transpose(instance.basis) * (in.ball - instance.origin);
    float yaw = std::clamp(std::atan2(-b.x, -b.z), -1.1f, 1.1f);
    auto mix = [](float a, float c, float w) { return a + (c - a) * w; };
    if (part == HEAD) {
        float tilt = 0.07f * std::sin(1.3f * t + 2.0f * ph) + 0.3f * mine - 0.45f * sad + 0.2f * ola;
        glm::vec3 neck(0.0f, NECK_Y, 0.0f);
        v = rot_y(rot_x(v - neck, tilt), 0.7f * yaw) + neck;
    } else if (part >= ARM) {
        if (part == CLOTH) v.z += std::sin(7.0f * t + ph - 5.0f * cloth_u) * 0.13f * cloth_u;
        float side = v.x >= 0.0f ? 1.0f : -1.0f;
        float clap_w = smoothstep01(0.62f, 0.85f,
                                    0.5f + 0.5f * std::sin(0.31f * t + 5.0f * ph) + 0.3f * in.hype * energy);
        float beat = 0.5f + 0.5f * std::sin(13.0f * t + ph);
        beat *= beat;
        float raise = mix(0.12f + 0.05f * std::sin(1.7f * t + ph), 1.3f, clap_w);
        float spread = mix(0.12f, mix(0.15f, -0.85f, beat), clap_w);
        float c_raise = 2.75f + 0.3f * std::sin(14.0f * t + ph + 1.6f * side);
        float c_spread = 0.5f;
        if (mode > 0.5f && mode < 1.5f) {
            float bang = 0.5f + 0.5f * std::sin((5.0f + 6.0f * in.hype) * t + ph);
            raise = 1.9f + 0.12f * std::sin(2.0f * t + ph);
            spread = mix(-0.32f, 0.22f, bang);
            c_raise = 2.6f + 0.15f * std::sin(14.0f * t + ph);
            c_spread = mix(-0.3f, 0.45f, 0.5f + 0.5f * std::sin(16.0f * t + ph));
        } else if (mode > 1.5f && side > 0.0f) {
            raise = 2.85f;
            spread = 0.4f * std::sin(2.4f * t + ph);
            c_raise = 2.9f;
            c_spread = 0.75f * std::sin(6.0f * t + ph);
        }
        raise = mix(raise, c_raise, mine);
        spread = mix(spread, c_spread, mine);
        raise = mix(raise, 2.95f, sad);
        spread = mix(spread, 0.12f, sad);
        raise = mix(raise, 3.0f, ola);
        spread = mix(spread, 0.35f, ola);
        glm::vec3 pivot(SHOULDER.x * side, SHOULDER.y, 0.0f);
        v = rot_x(rot_z(v - pivot, side * spread), raise) + pivot;
    }
    v = rot_y(v, 0.3f * yaw);
    v.y += lift;
    return v;
}

}  // namespace tarku
