/*
 * Simulates a fixed pool of sparks and draws them through one multimesh, reusing dead sparks
 * instead of creating new ones. The constructor picks the style and fills the pool; from then on
 * process drives step, which ages and moves the sparks and then uploads their transforms.
 * Positions are in world or local space depending on the style, and birth, drawing and queries
 * must agree on which.
 */
#include "src/game/king/card_sparks.hpp"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "src/game/king/cards/highlight_marking.hpp"

namespace tarku {

namespace {

std::shared_ptr<engine::Mesh> spark_mesh() {
    // Held through a pointer that is never freed, so all instances share one mesh and no
    // destructor for it runs at program exit.
    static const auto* mesh =
        new std::shared_ptr<engine::Mesh>(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::sphere(CardSparks::RADIUS, 8, 4)));
    return *mesh;
}

}  // namespace

CardSparks::CardSparks(const std::string& style, const engine::Color& color)
    : engine::Node3D("Sparks"),
      _style(style == HighlightMarking::PARTICLES_FEET ? FEET : RISING),
      _rng(engine::Rng::from_entropy()) {
    _multimesh = engine::MultiMesh::create();
    _multimesh->set_mesh(spark_mesh());
    _multimesh->set_instance_count(_style.count);
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_albedo(color.lightened(0.2f));
    auto* instance = make_child<engine::MultiMeshInstance3D>("Spheres");
    instance->set_multimesh(_multimesh);
    instance->set_material_override(material);
    instance->set_cast_shadow(false);
    // World-space positions already include this node's transform at birth; top level keeps it
    // from being applied a second time when drawing.
    if (_style.world_space) instance->set_top_level(true);
    // Must match the instance count, since _upload writes instance i from spark i. With 26 sparks
    // and a life of 0.8, spark 13 starts at age 0.4.
    _sparks.resize(size_t(_style.count));
    // Spread the first births over one life so they do not pulse together.
    for (size_t i = 0; i < _sparks.size(); ++i)
        _spawn(_sparks[i], _style.life * float(i) / float(_sparks.size()));
}

glm::vec3 CardSparks::_origin() const {
    const glm::vec3 local(0.0f, _style.height, 0.0f);
    return _style.world_space && is_inside_tree() ? global_transform().xform(local) : local;
}

void CardSparks::_spawn(Spark& spark, float age) {
    const glm::vec3 offset(float(_rng.randf_range(-_style.half_box.x, _style.half_box.x)),
                           float(_rng.randf_range(-_style.half_box.y, _style.half_box.y)),
                           float(_rng.randf_range(-_style.half_box.z, _style.half_box.z)));
    // The square root spreads directions about evenly over the cone instead of bunching them round
    // its axis: a draw of 0.25 gives half the angle, 20 of FEET's 40 degrees.
    const float spread = glm::radians(_style.spread_degrees) * float(std::sqrt(_rng.randf()));
    const float around = float(_rng.randf_range(0.0, 6.283185307179586));
    const glm::vec3 direction(std::sin(spread) * std::cos(around), std::cos(spread), std::sin(spread) * std::sin(around));
    spark.position = _origin() + offset;
    spark.velocity = direction * float(_rng.randf_range(_style.speed_min, _style.speed_max));
    spark.age = age;
    spark.scale = float(_rng.randf_range(0.5, 1.0));
}

void CardSparks::step(float delta) {
    for (Spark& spark : _sparks) {
        spark.age += delta;
        if (spark.age >= _style.life) {
            // The overshoot carries into the new life, so the stagger survives uneven frames: age
            // 0.85 with a life of 0.8 restarts at 0.05.
            _spawn(spark, spark.age - _style.life);
            continue;
        }
        spark.velocity.y += _style.gravity * delta;
        spark.position += spark.velocity * delta;
    }
    _upload();
}

void CardSparks::_upload() {
    for (size_t i = 0; i < _sparks.size(); ++i) {
        const Spark& spark = _sparks[i];
        // Each spark keeps the size it was born with, from half to full.
        engine::Transform3D t;
        t.basis = glm::mat3(spark.scale);
        t.origin = spark.position;
        _multimesh->set_instance_transform(int(i), t);
    }
}

std::vector<glm::vec3> CardSparks::positions() const {
    std::vector<glm::vec3> out;
    for (const Spark& spark : _sparks)
        out.push_back(_style.world_space || !is_inside_tree() ? spark.position
                                                               : global_transform().xform(spark.position));
    return out;
}

std::vector<float> CardSparks::drawn_scales() const {
    std::vector<float> out;
    for (int i = 0; i < _multimesh->instance_count(); ++i)
        out.push_back(glm::length(_multimesh->instance_transform(i).basis[0]));
    return out;
}

// The tree's real delta replaces the argument; outside a tree the step has zero length but still
// uploads.
void CardSparks::process(double) { step(tree() ? float(tree()->real_delta()) : 0.0f); }

}  // namespace tarku
