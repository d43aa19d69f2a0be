/*
 * Marks a targeted player by hanging a ring, an icon, a text line and sparks under his body node
 * and laying a coloured overlay on the body's inked meshes. show_marking compares the new marking
 * with the last one to decide which of ring, icon and sparks to rebuild, while the line is updated
 * in place. The overlay is made and dropped with the ring, but it sits on meshes outside this
 * node, so a parent must be set when the ring is built, and leaving the tree takes the overlay off
 * again.
 */
#include "src/game/king/card_highlight.hpp"

#include <cmath>
#include <functional>
#include <mutex>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/king/card_show.hpp"
#include "src/game/king/card_sparks.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

// A soft band between 0.66 and 0.98 of the square's half side, pulsing.
constexpr const char* RING_COMMON = "uniform vec4 ring_color;\n";
// UV is remapped to -1..1, so r is 0 at the centre and 1 at the middle of a side; the corners
// reach about 1.41 and stay clear. With a radius of 0.9 the band spans roughly 0.59 to 0.88 units,
// and the pulse scales alpha between 0.4 and 1.0 about once a second.
constexpr const char* RING_FRAGMENT = R"(
    float r = length(UV * 2.0 - 1.0);
    float band = smoothstep(0.66, 0.74, r) * (1.0 - smoothstep(0.90, 0.98, r));
    float pulse = 0.7 + 0.3 * sin(6.0 * TIME);
    ALBEDO = srgb_to_linear(ring_color.rgb);
    ALPHA = ring_color.a * band * pulse;
)";

void register_ring_program() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::CustomShader shader;
        shader.common = RING_COMMON;
        shader.fragment = RING_FRAGMENT;
        shader.lighting = engine::CustomShader::Lighting::UNSHADED;
        engine::ShaderLibrary::get().add_program(std::string(CardHighlight::RING_PROGRAM), std::move(shader));
    });
}

std::shared_ptr<engine::Mesh> ring_square() {
    static const auto* mesh = new std::shared_ptr<engine::Mesh>(engine::PrimitiveMeshes::make(
        engine::PrimitiveMeshes::plane(glm::vec2(2.0f * CardHighlight::RING_RADIUS))));
    return *mesh;
}

// Two unset colours are equal, and an unset one differs from a set white; `!a` keeps empty values
// from being read.
bool same_color(const std::optional<engine::Color>& a, const std::optional<engine::Color>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// Whether a surface's material is the character kit's ink outline pass.
bool carries_ink(const std::shared_ptr<engine::Material>& material) {
    return material && material->next_pass() == ChibiMaterials::outline_material();
}

// Checks the whole-mesh override, then both materials of each surface. The overlay is not looked
// at, so putting the outline on does not change which meshes match, and the same walk finds them
// again to clear it.
bool wears_ink(const engine::MeshInstance3D& mesh) {
    if (carries_ink(mesh.material_override())) return true;
    if (!mesh.mesh()) return false;
    for (int i = 0; i < mesh.mesh()->surface_count(); ++i)
        if (carries_ink(mesh.surface_override_material(i)) || carries_ink(mesh.mesh()->surface_material(i)))
            return true;
    return false;
}

// Depth first. The skipped node is left out with its whole subtree, which keeps the marker's own
// ring and labels unpainted.
void for_each_inked_mesh(engine::Node* node, const engine::Node* skip,
                         const std::function<void(engine::MeshInstance3D&)>& fn) {
    if (node == skip) return;
    if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(node); mesh && wears_ink(*mesh)) fn(*mesh);
    for (const auto& child : node->children()) for_each_inked_mesh(child.get(), skip, fn);
}

}  // namespace

CardHighlight::CardHighlight() : CardHighlight(engine::App::get() && engine::App::get()->has_display()) {}

CardHighlight::CardHighlight(bool sparks_enabled)
    : engine::Node3D(std::string(NODE_NAME)), _sparks_enabled(sparks_enabled) {}

CardHighlight::~CardHighlight() = default;

engine::Color CardHighlight::_color(const HighlightMarking& marking) const {
    return marking.color.value_or(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// `_last` is replaced only after all the comparisons, which still need the previous marking. A
// changed colour alone reaches the ring only when a ring is wanted.
void CardHighlight::show_marking(const HighlightMarking& marking) {
    const bool first = !_shown_once;
    const bool colour_changed = !same_color(marking.color, _last.color);
    if (first || marking.ring != _last.ring || (marking.ring && colour_changed)) _rebuild_ring(marking);
    if (first || marking.icon != _last.icon) _rebuild_icon(marking);
    const bool want_sparks = _sparks_enabled && !marking.particles.empty();
    if (first || marking.particles != _last.particles || want_sparks != (_sparks != nullptr)) _rebuild_sparks(marking);
    _set_line(marking);
    _last = marking;
    _shown_once = true;
}

// The old ring and overlay go first, so a marking without a ring ends with neither.
void CardHighlight::_rebuild_ring(const HighlightMarking& marking) {
    _free(_ring);
    _ring = nullptr;
    _set_outline(nullptr);
    if (!marking.ring) return;
    register_ring_program();
    const engine::Color colour = _color(marking);

    auto material = engine::Material::create(engine::Material::Kind::CUSTOM);
    material->set_program(std::string(RING_PROGRAM));
    material->set_parameter("ring_color", engine::Material::ColorParam{colour});
    material->set_transparent(true);
    // Without the depth test bodies in front do not hide the ring, and without depth writes it
    // does not hide what is drawn after it.
    material->set_depth_test(false);
    material->set_depth_write(false);
    material->set_cull_mode(engine::Material::CullMode::DISABLED);
    material->set_receive_shadows(false);
    material->set_render_priority(10);
    _ring = make_child<engine::MeshInstance3D>("Ring");
    _ring->set_mesh(ring_square());
    _ring->set_material_override(material);
    _ring->set_cast_shadow(false);
    _ring->set_position({0.0f, RING_LIFT, 0.0f});

    // An inverted hull in the card's colour over the ink outline.
    auto outline = engine::Material::create(engine::Material::Kind::UNSHADED);
    outline->set_albedo(colour);
    outline->set_cull_mode(engine::Material::CullMode::FRONT);
    outline->set_grow(OUTLINE_GROW);
    _set_outline(outline);
}

// Null clears the overlay. Only meshes under the parent at the moment of the call are touched;
// without a parent the material is merely stored.
void CardHighlight::_set_outline(std::shared_ptr<engine::Material> material) {
    _outline = std::move(material);
    engine::Node* body = parent();
    if (!body) return;
    for_each_inked_mesh(body, this, [&](engine::MeshInstance3D& mesh) { mesh.set_material_overlay(_outline); });
}

engine::Label3D* CardHighlight::_label(std::string_view name, int size, int outline, float height) {
    auto* label = make_child<engine::Label3D>(std::string(name));
    label->set_font(UiTheme::font(700));
    label->set_font_size(size);
    label->set_outline_size(outline);
    label->set_outline_modulate(CardShow::INK);
    label->set_billboard(true);
    label->set_fixed_size(true);
    label->set_pixel_size(LABEL_PIXEL);
    label->set_no_depth_test(true);
    label->set_render_priority(20);
    label->set_outline_render_priority(19);
    label->set_position({0.0f, height, 0.0f});
    return label;
}

void CardHighlight::_rebuild_icon(const HighlightMarking& marking) {
    _free(_icon);
    _icon = nullptr;
    if (marking.icon.empty()) return;
    _icon = _label("Icon", 64, 20, ICON_HEIGHT);
    _icon->set_text(marking.icon);
    _icon->set_modulate(_color(marking));
}

void CardHighlight::_rebuild_sparks(const HighlightMarking& marking) {
    _free(_sparks);
    _sparks = nullptr;
    if (!_sparks_enabled || marking.particles.empty()) return;
    _sparks = add_child(std::make_unique<CardSparks>(marking.particles, _color(marking)));
}

// The label is reused while there is text. Its colour falls back from the line's own to the
// marking's, then to white.
void CardHighlight::_set_line(const HighlightMarking& marking) {
    if (marking.line.empty()) {
        _free(_line);
        _line = nullptr;
        return;
    }
    if (!_line) _line = _label("Line", 34, 14, LINE_HEIGHT);
    _line->set_text(marking.line);
    _line->set_modulate(marking.line_color.value_or(_color(marking)));
}

void CardHighlight::_free(engine::Node* node) {
    if (!node) return;
    remove_child(node);
}

void CardHighlight::process(double) {
    _clock += tree() ? tree()->real_delta() : 0.0;
    if (_icon) _icon->set_position({0.0f, ICON_HEIGHT + ICON_BOB * float(std::sin(3.0 * _clock)), 0.0f});
}

void CardHighlight::exit_tree() {
    // The outline belongs to the marker: it leaves the body with it.
    if (_outline) _set_outline(nullptr);
}

}  // namespace tarku
