#include "src/player/chibi_materials.hpp"

#include <cstdint>
#include <unordered_map>

#include "src/game/match/feel.hpp"
#include "src/player/chibi_mesh.hpp"

namespace tarku {

namespace {

using MaterialPtr = std::shared_ptr<engine::Material>;

struct CachedMaterial {
    MaterialPtr material;
    // Keeps an identity-keyed texture alive, so its address is never reused
    // by another texture that would then find this entry.
    std::shared_ptr<engine::Texture> key_texture;
};

// Never destroyed: no static destructor may release GL objects after the
// context is gone.
std::unordered_map<std::string, CachedMaterial>& materials() {
    static auto* cache = new std::unordered_map<std::string, CachedMaterial>();
    return *cache;
}

const char* flag(bool on) {
    return on ? "1" : "0";
}

std::string shade_key(float shade) {
    return ChibiMesh::key_number(shade);
}

MaterialPtr find(const std::string& key) {
    auto it = materials().find(key);
    return it == materials().end() ? nullptr : it->second.material;
}

MaterialPtr store(const std::string& key, MaterialPtr material,
                  std::shared_ptr<engine::Texture> texture = nullptr) {
    materials()[key] = CachedMaterial{material, std::move(texture)};
    return material;
}

// The vertex-painted twin of every plain colour material, by its identity.
std::unordered_map<const engine::Material*, MaterialPtr>& painted_twins() {
    static auto* twins = new std::unordered_map<const engine::Material*, MaterialPtr>();
    return *twins;
}

// One twin per kind: the colour lives in the vertices, and a toon colour's
// shade is already in its albedo.
MaterialPtr painted_twin(bool outline, bool flat, bool thin) {
    std::string key = std::string("painted|") + flag(outline) + "|" + flag(flat) + "|" + flag(thin);
    if (MaterialPtr hit = find(key)) return hit;
    auto mat = engine::Material::create();
    if (flat) {
        mat->set_kind(engine::Material::Kind::UNSHADED);
    } else {
        ChibiMaterials::_toon(*mat);
    }
    mat->set_albedo(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    mat->set_vertex_colors(true);
    if (outline)
        mat->set_next_pass(thin ? ChibiMaterials::_outline_thin_material()
                                : ChibiMaterials::outline_material());
    return store(key, mat);
}

}  // namespace

std::shared_ptr<engine::Material> ChibiMaterials::vertex_painted(
    const std::shared_ptr<engine::Material>& plain) {
    if (!plain) return nullptr;
    auto it = painted_twins().find(plain.get());
    return it == painted_twins().end() ? nullptr : it->second;
}

std::string ChibiMaterials::color_key(const engine::Color& c) {
    std::string hex = c.to_hex(true);
    return hex.substr(1);
}

size_t ChibiMaterials::cache_size() {
    return materials().size();
}

void ChibiMaterials::_toon(engine::Material& mat) {
    mat.set_kind(engine::Material::Kind::TOON);
    mat.set_specular_enabled(false);
    mat.set_roughness(1.0f);
    mat.set_specular(0.0f);
    mat.set_metallic(0.0f);
}

std::shared_ptr<engine::Material> ChibiMaterials::_make_outline(float grow) {
    auto mat = engine::Material::create(engine::Material::Kind::UNSHADED);
    mat->set_albedo(Feel::INK);
    // The grown shell shows only its inside faces: a rim around the silhouette.
    mat->set_cull_mode(engine::Material::CullMode::FRONT);
    mat->set_grow(grow);
    mat->set_receive_shadows(false);
    return mat;
}

std::shared_ptr<engine::Material> ChibiMaterials::outline_material() {
    static auto* outline = new MaterialPtr(_make_outline(Feel::OUTLINE_GROW));
    return *outline;
}

std::shared_ptr<engine::Material> ChibiMaterials::_outline_thin_material() {
    static auto* outline = new MaterialPtr(_make_outline(THIN_OUTLINE_GROW));
    return *outline;
}

std::shared_ptr<engine::Material> ChibiMaterials::toon_material(const engine::Color& c, bool outline,
                                                                bool flat, bool thin) {
    // Read on every call: materials made in the gym and on the beach coexist,
    // and a character built after the venue changed gets the new venue's.
    float shade = Feel::toon_albedo();
    std::string key =
        color_key(c) + "|" + flag(outline) + "|" + flag(flat) + "|" + shade_key(shade) + "|" + flag(thin);
    if (MaterialPtr hit = find(key)) return hit;
    auto mat = engine::Material::create();
    if (flat) {
        mat->set_kind(engine::Material::Kind::UNSHADED);
        mat->set_albedo(c);
    } else {
        // The shade scales the display components themselves.
        mat->set_albedo(engine::Color(c.r * shade, c.g * shade, c.b * shade, 1.0f));
        _toon(*mat);
    }
    if (outline) mat->set_next_pass(thin ? _outline_thin_material() : outline_material());
    painted_twins()[mat.get()] = painted_twin(outline, flat, thin);
    return store(key, mat);
}

std::shared_ptr<engine::Material> ChibiMaterials::_lens(const engine::Color& c, float opacity) {
    std::string key = "lens|" + color_key(c) + "|" + ChibiMesh::key_number(opacity);
    if (MaterialPtr hit = find(key)) return hit;
    auto mat = engine::Material::create(engine::Material::Kind::UNSHADED);
    mat->set_albedo(c.with_alpha(opacity));
    mat->set_transparent(true);
    mat->set_cull_mode(engine::Material::CullMode::DISABLED);
    return store(key, mat);
}

std::shared_ptr<engine::Material> ChibiMaterials::_unique(const engine::Color& c, bool transparent) {
    auto mat = engine::Material::create(engine::Material::Kind::UNSHADED);
    mat->set_albedo(c);
    mat->set_cull_mode(engine::Material::CullMode::DISABLED);
    mat->set_transparent(transparent);
    return mat;
}

std::shared_ptr<engine::Material> ChibiMaterials::_additive(const engine::Color& c, float opacity,
                                                            bool unique) {
    std::string key = "add|" + color_key(c) + "|" + ChibiMesh::key_number(opacity);
    if (!unique) {
        if (MaterialPtr hit = find(key)) return hit;
    }
    auto mat = _unique(c.with_alpha(opacity), true);
    mat->set_blend_mode(engine::Material::BlendMode::ADD);
    if (unique) return mat;
    return store(key, mat);
}

std::shared_ptr<engine::Material> ChibiMaterials::_tex_material(const std::shared_ptr<engine::Texture>& tex,
                                                                bool linear, bool outline, bool transparent) {
    float shade = Feel::toon_albedo();
    std::string key = "tex|" + std::to_string(reinterpret_cast<uintptr_t>(tex.get())) + "|" + flag(linear) +
                      "|" + flag(outline) + "|" + flag(transparent) + "|" + shade_key(shade);
    if (MaterialPtr hit = find(key)) return hit;
    auto mat = engine::Material::create();
    _toon(*mat);
    mat->set_albedo(engine::Color(shade, shade, shade, 1.0f));
    auto filter = linear ? engine::Texture::Filter::LINEAR : engine::Texture::Filter::NEAREST;
    // Filtering is a property of the texture object: a material asking for
    // other sampling than the painted texture's gets its own view of the
    // same picture instead of changing it under the other materials.
    std::shared_ptr<engine::Texture> sampled = tex;
    if (tex && (tex->filter() != filter || !tex->mipmaps())) {
        sampled = engine::Texture::create(tex->image(), filter, true, tex->repeat());
    }
    mat->set_albedo_texture(sampled);
    mat->set_transparent(transparent);
    if (outline) mat->set_next_pass(outline_material());
    return store(key, mat, tex);
}

}  // namespace tarku
