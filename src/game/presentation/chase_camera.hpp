#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/object.hpp"
#include "engine/resource/aabb.hpp"
#include "engine/scene/camera_3d.hpp"

namespace tarku {

class Ball;
class Player;

// The match controller's own camera for the wide and the follow view. It
// follows the local player's body and the match ball, and steps on real time
// (the frame's time divided by the time scale), so hit stop and slow motion
// never slow it. Hits and landings shake it with a brief zoom punch; a Chaos
// power makes it wobble. Without a target it does nothing.
//
// The shake moves the projection (the image offsets), never the node, so
// whatever reads the camera's place (aiming, the intro) sees a steady camera.
class ChaseCamera : public engine::Camera3D {
public:
    // --- follow view (lengths in metres) ---------------------------------------
    static constexpr float BASE_DEPTH = 12.0f;
    static constexpr float HEIGHT = 9.0f;
    static constexpr float DEPTH_FOLLOW = 0.35f;
    static constexpr float LATERAL_FOLLOW = 0.4f;
    static constexpr float JUMP_FOLLOW = 0.25f;
    static constexpr float LOOK_DEPTH = 0.5f;
    static constexpr float LOOK_DEPTH_FOLLOW = 0.3f;
    static constexpr float LOOK_LATERAL_FOLLOW = 0.3f;
    static constexpr float LOOK_HEIGHT = 0.3f;
    static constexpr float LOOK_HEIGHT_MAX = 7.0f;
    static constexpr float BALL_PULL_OUR_SIDE = 0.2f;
    static constexpr float BALL_PULL_OTHER_SIDE = 0.1f;
    static constexpr float FOLLOW_SPEED = 2.5f;  // per second
    static constexpr float LOOK_SPEED = 3.0f;    // per second
    static constexpr float FOV_SPEED = 8.0f;     // per second
    static constexpr float BASE_FOV = 68.0f;     // degrees
    static constexpr float RUN_FOV = 3.0f;       // degrees
    static constexpr float MAX_ROLL = 0.02f;     // radians
    // --- serve view --------------------------------------------------------------
    static constexpr float SERVE_BACK = 4.0f;
    static constexpr float SERVE_HEIGHT = 14.0f;
    static constexpr float SERVE_LOOK_AHEAD = 1.5f;
    // --- wide view -----------------------------------------------------------------
    static constexpr float PROTO_FOV = 50.0f;  // degrees, vertical
    static constexpr float PROTO_UP = 0.62f;
    static constexpr float PROTO_MIN_DIST = 13.0f;     // x k
    static constexpr float PROTO_SIDE_MARGIN = 1.6f;   // x k
    static constexpr float PROTO_TARGET_Y = 0.6f;      // x K_V
    static constexpr float PROTO_FOLLOW = 3.0f;        // per second
    static constexpr float PROTO_DEPTH_BASE = 0.4f;    // x k into the own half
    static constexpr float PROTO_DEPTH_PER_BALL = 0.12f;
    static constexpr float PROTO_BALL_MIN = -3.0f;
    static constexpr float PROTO_BALL_MAX = 4.0f;
    static constexpr float PROTO_LATERAL = 0.2f;
    // Room kept between the camera and the hall's walls and roof (metres).
    static constexpr float ROOM_MARGIN = 0.5f;
    // --- shake, punch, wobble ---------------------------------------------------------
    static constexpr float PUNCH_PER_SHAKE = 18.0f;  // degrees of field of view
    static constexpr float PUNCH_SPEED = 6.0f;       // per second
    static constexpr float WOBBLE_ROLL_RATE = 1.7f;  // rad/s of the wobble clock
    static constexpr float WOBBLE_ROLL = 0.9f;       // radians at wobble 1
    static constexpr float WOBBLE_LIFT_RATE = 2.9f;
    static constexpr float WOBBLE_LIFT = 1.2f;
    static constexpr float NEAR = 0.1f;

    // Where the camera stands and what it looks at.
    struct Pose {
        glm::vec3 position{0.0f};
        glm::vec3 look{0.0f};
    };

    explicit ChaseCamera(std::string name = "ChaseCamera");

    // The followed body (the local player), or none.
    engine::Ref<Player> target;
    engine::Ref<Ball> ball;
    // True: the wide view; false: the follow view.
    bool proto = true;
    // Set every match tick: the local player serves.
    bool serve_view = false;
    // Dizziness, 0 for none.
    float wobble = 0.0f;
    // The inside of the venue's hall, which the wide view never leaves (in
    // the bigger gym courts its distance would put it behind the end wall);
    // none in the open air.
    std::optional<engine::Aabb> room;

    // Keeps the larger of two shakes; the punch is always the last call's.
    void shake(float amount);

    // One frame of `real_delta` real seconds (the process pass calls this
    // with the frame time divided by the time scale).
    void step(float real_delta);
    // The follow view's desired place taken at once (no easing).
    void snap_to_target();

    // --- view maths (pure, in court units) ----------------------------------------------
    // Wide view: how far the camera stands from its aimed point so that the
    // court width and its margins fit a screen of this aspect (width / height).
    static float proto_distance(float aspect, float k, float half_width);
    // Wide view: the aimed point for a ball at `ball_pos`, s the side sign.
    static glm::vec3 proto_wanted_point(const glm::vec3& ball_pos, float side, float k);
    // Wide view: the camera position for an aimed point.
    static glm::vec3 proto_position(const glm::vec3& aimed, float side, float distance);
    // Wide view: `distance`, shortened where needed so that the camera stays
    // ROOM_MARGIN inside `room`, on the same line of sight.
    static float distance_in_room(const glm::vec3& aimed, float side, float distance,
                                  const engine::Aabb& room);
    // Wide view: the vertical field of view at `distance`: the usual one, or
    // wider when the camera had to come closer than the court width needs.
    static float proto_fov(float aspect, float k, float half_width, float distance);
    // Follow view: the desired pose for a body at `body`; `ball_pos` null
    // without a ball. The serve view ignores the ball.
    static Pose follow_pose(const glm::vec3& body, float side, bool serve, const glm::vec3* ball_pos);
    // Easing of a quantity toward its target over `dt` at `rate` per second.
    static float ease_factor(float rate, float dt);

    // --- state read back (tests, the intro) ------------------------------------------------
    float shake_level() const { return _shake; }
    float zoom_punch() const { return _punch; }
    float roll() const { return _roll; }
    float wobble_clock() const { return _wobble_clock; }
    const glm::vec3& look_point() const { return _look; }
    bool has_proto_point() const { return _proto_set; }
    const glm::vec3& proto_point() const { return _proto_point; }
    // The visible screen's width over its height.
    float screen_aspect() const;

    void enter_tree() override;
    void process(double delta) override;

private:
    float _side() const;
    void _step_proto(float dt);
    void _step_follow(float dt);
    void _apply_roll(float angle);
    void _apply_shake_and_wobble(float dt, float extra_roll);

    glm::vec3 _look{0.0f};
    float _roll = 0.0f;
    float _shake = 0.0f;
    float _punch = 0.0f;
    float _wobble_clock = 0.0f;
    glm::vec3 _proto_point{0.0f};
    bool _proto_set = false;
};

}  // namespace tarku
