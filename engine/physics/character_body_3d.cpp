/*
 * Moves an upright capsule among static boxes and slides it along what it hits. The boxes are
 * stretched vertically by the straight part of the capsule, which reduces each test to a sphere
 * around one centre point. move_and_slide() first pushes that centre out of overlaps, then walks
 * the motion in short steps with _resolve() after each, and finally notes what is touched and may
 * snap to the floor. The contact flags are cleared at the start of a move and set through
 * _record().
 */
#include "engine/physics/character_body_3d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/static_box.hpp"

namespace engine {

namespace {

constexpr float MIN_RADIUS = 0.001f;
// Depth resolution passes per step: enough for a body wedged in a corner
// between a floor and two walls.
constexpr int RESOLVE_PASSES = 4;
// A move this long takes at most this many steps; beyond it (thousands of
// metres per step) the body simply stops short.
constexpr int MAX_MOVE_STEPS = 1024;
constexpr float NORMAL_EPSILON = 1e-5f;

bool all_finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Removes the part of `v` that runs into a surface of normal `n`.
void slide_off(glm::vec3& v, const glm::vec3& n) {
    float into = glm::dot(v, n);
    if (into < 0.0f) v -= n * into;
}

}  // namespace

// A height below two radii is raised to that, so the straight part is not negative; at exactly two
// radii the capsule is a sphere.
void CharacterBody3D::set_capsule(float radius, float height, const glm::vec3& center_offset) {
    _radius = std::max(radius, MIN_RADIUS);
    _height = std::max(height, 2.0f * _radius);
    _offset = center_offset;
}

std::vector<Aabb> CharacterBody3D::_solid_volumes() const {
    float straight_half = _height * 0.5f - _radius;
    std::vector<Aabb> volumes;
    for (const StaticBox* box : StaticBox::colliding_with(this, _collision_mask)) {
        Aabb bounds = box->world_bounds();
        // With radius 0.5 and height 2 the straight half is 0.5: a floor top at y 0 moves to 0.5,
        // and the sphere rests with its centre at 1, as the capsule does.
        bounds.position.y -= straight_half;
        bounds.size.y += 2.0f * straight_half;
        volumes.push_back(bounds);
    }
    return volumes;
}

// Depth is positive for overlap and negative for a gap: with radius 0.5, a centre 0.3 from the box
// gives 0.2, and one 0.7 away gives -0.2.
CharacterBody3D::Contact CharacterBody3D::_contact(const glm::vec3& center, const Aabb& volume) const {
    glm::vec3 lo = volume.position, hi = volume.end();
    glm::vec3 closest = glm::clamp(center, lo, hi);
    glm::vec3 offset = center - closest;
    float distance = glm::length(offset);
    Contact contact;
    if (distance > NORMAL_EPSILON) {
        contact.normal = offset / distance;
        contact.depth = _radius - distance;
        return contact;
    }
    // The centre is inside: leave through the nearest face.
    float best = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        float to_low = center[axis] - lo[axis];
        float to_high = hi[axis] - center[axis];
        if (to_low < best) {
            best = to_low;
            contact.normal = glm::vec3(0.0f);
            contact.normal[axis] = -1.0f;
        }
        if (to_high < best) {
            best = to_high;
            contact.normal = glm::vec3(0.0f);
            contact.normal[axis] = 1.0f;
        }
    }
    contact.depth = _radius + best;
    return contact;
}

void CharacterBody3D::_record(const glm::vec3& normal) {
    // For a limit of 45 degrees the cosine is about 0.707: a normal with y 0.8 is floor, 0.5 is
    // wall and -0.8 is ceiling.
    float floor_cos = std::cos(_floor_max_angle);
    if (normal.y >= floor_cos - NORMAL_EPSILON) {
        _on_floor = true;
        _floor_normal = normal;
    } else if (normal.y <= -floor_cos + NORMAL_EPSILON) {
        _on_ceiling = true;
    } else {
        _on_wall = true;
        _wall_normal = normal;
    }
}

// Only the deepest contact is corrected per pass, then all are measured again, since one push can
// end or create other overlaps.
void CharacterBody3D::_resolve(glm::vec3& center, glm::vec3& remaining, const std::vector<Aabb>& volumes) {
    for (int pass = 0; pass < RESOLVE_PASSES; ++pass) {
        Contact deepest;
        bool found = false;
        for (const Aabb& volume : volumes) {
            Contact contact = _contact(center, volume);
            if (contact.depth > 0.0f && (!found || contact.depth > deepest.depth)) {
                deepest = contact;
                found = true;
            }
        }
        if (!found) return;
        center += deepest.normal * deepest.depth;
        slide_off(velocity, deepest.normal);
        slide_off(remaining, deepest.normal);
        _record(deepest.normal);
    }
}

void CharacterBody3D::_note_touching(const glm::vec3& center, const std::vector<Aabb>& volumes) {
    for (const Aabb& volume : volumes) {
        Contact contact = _contact(center, volume);
        // After _resolve() a resting body has a depth near zero, not above it, so a small gap
        // still counts as touching.
        if (contact.depth < -CONTACT_MARGIN) continue;
        // A body leaving a surface (jumping off the floor) no longer touches it.
        if (glm::dot(velocity, contact.normal) > NORMAL_EPSILON) continue;
        _record(contact.normal);
    }
}

void CharacterBody3D::_snap_to_floor(glm::vec3& center, const std::vector<Aabb>& volumes) {
    float floor_cos = std::cos(_floor_max_angle);
    float best_gap = INFINITY;
    glm::vec3 best_normal(0.0f);
    for (const Aabb& volume : volumes) {
        glm::vec3 hi = volume.end();
        if (center.y < hi.y) continue;  // beside the box, not above it
        glm::vec2 flat(center.x, center.z);
        glm::vec2 nearest =
            glm::clamp(flat, glm::vec2(volume.position.x, volume.position.z), glm::vec2(hi.x, hi.z));
        glm::vec2 aside = flat - nearest;
        float aside_length = glm::length(aside);
        if (aside_length > _radius) continue;
        // Height of the centre above the stretched top at which the sphere touches it: radius 0.5
        // and 0.3 aside give 0.4, so the normal's y is 0.8.
        float rise = std::sqrt(_radius * _radius - aside_length * aside_length);
        float gap = center.y - (hi.y + rise);
        if (gap < -CONTACT_MARGIN || gap > _floor_snap_length || gap >= best_gap) continue;
        glm::vec3 normal = glm::vec3(aside.x, rise, aside.y) / _radius;
        if (normal.y < floor_cos - NORMAL_EPSILON) continue;
        best_gap = gap;
        best_normal = normal;
    }
    if (best_gap == INFINITY) return;
    center.y -= std::max(best_gap, 0.0f);
    _record(best_normal);
}

bool CharacterBody3D::move_and_slide(float delta) {
    bool was_on_floor = _on_floor;
    _on_floor = _on_wall = _on_ceiling = false;
    _floor_normal = _wall_normal = glm::vec3(0.0f);

    glm::vec3 start = global_position();
    glm::vec3 center = start + _offset;
    glm::vec3 remaining = velocity * delta;
    if (!all_finite(remaining) || !all_finite(center)) {
        velocity = glm::vec3(0.0f);
        // With a valid position, bad motion becomes no motion and contacts are still found; a bad
        // position ends the move with the flags cleared.
        remaining = glm::vec3(0.0f);
        if (!all_finite(center)) return false;
    }
    std::vector<Aabb> volumes = _solid_volumes();

    // Start out of anything the body was placed inside of (a respawn on the net).
    glm::vec3 no_motion(0.0f);
    _resolve(center, no_motion, volumes);

    // Half a radius per step keeps a centre that starts clear of a surface from crossing it before
    // _resolve() runs, so the push leads back to the near side.
    float max_step = _radius * 0.5f;
    for (int step = 0; step < MAX_MOVE_STEPS; ++step) {
        float length = glm::length(remaining);
        if (length <= 1e-7f) break;
        glm::vec3 move = length > max_step ? remaining * (max_step / length) : remaining;
        center += move;
        remaining -= move;
        _resolve(center, remaining, volumes);
    }

    _note_touching(center, volumes);
    // Snapping is only for a body that stood on the floor before and is not rising, so a jump is
    // not pulled back down.
    if (!_on_floor && was_on_floor && velocity.y <= 0.0f && _floor_snap_length > 0.0f)
        _snap_to_floor(center, volumes);

    glm::vec3 end = center - _offset;
    if (end != start) set_global_position(end);
    return _on_floor || _on_wall || _on_ceiling;
}

}  // namespace engine
