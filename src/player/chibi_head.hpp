#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/player/chibi.hpp"

namespace tarku {

// Everything on a character's head besides the bare sphere: the face, the
// hair (also as it shows under hats), the forehead band, glasses and head
// accessories, with the outfit rules of which item hides which. All parts
// hang on the head node so they follow the head pivot.
class ChibiHead {
public:
    enum class Coverage { NONE, ABA, CUPULA };

    struct Plan {
        bool robo_face = false;
        bool eyelashes = false;
        bool hair = false;
        Coverage coverage = Coverage::NONE;
        bool forehead_band = false;
        bool glasses = false;
        bool head_accessory = false;
    };

    // Which head items a look gets.
    static Plan plan(const nlohmann::ordered_json& look);
    static void build(const nlohmann::ordered_json& look, const Chibi::Colors& c, engine::Node3D* head);

    static void _face(std::string_view face, bool blush, bool fem, const Chibi::Colors& c,
                      engine::Node3D* head);
    static void _robo_face(engine::Node3D* head);
    static void _hair_custom(std::string_view style, Coverage coverage, const Chibi::Colors& c,
                             engine::Node3D* head);
    static void _hair_hanging(std::string_view style, const engine::Color& hair, engine::Node3D* head);
    static int _fib(engine::Node3D* head, const engine::Color& hair, int n, float rad, float r, bool afro,
                    const glm::vec3& centre);
    static void _forehead_band(std::string_view style, engine::Node3D* head);
    static void _glasses(std::string_view style, std::string_view lens, const engine::Color& frame,
                         engine::Node3D* head);
    static void _temples(engine::Node3D* head, const engine::Color& colour, float x0, float z0);
    static void _head_acc(std::string_view acc, std::string_view style, const engine::Color& colour,
                          engine::Node3D* head);
    static void _laurel(engine::Node3D* head, bool bald);
    static bool is_bald(std::string_view style);
};

}  // namespace tarku
