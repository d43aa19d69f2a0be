#include "engine/render/label_builder.hpp"

#include <algorithm>
#include <map>

#include "engine/resource/font.hpp"
#include "engine/resource/font_atlas.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/scene/label_3d.hpp"

namespace engine {

namespace {

// Lines of the label's text: split at newlines, and wrapped at its width when asked.
std::vector<std::u32string> label_lines(const Label3D& label, const Font& font) {
    std::u32string text = utf8_to_u32(label.text());
    if (label.autowrap()) return font.wrap(text, label.font_size(), label.width());
    std::vector<std::u32string> lines;
    std::u32string current;
    for (char32_t c : text) {
        if (c == U'\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    lines.push_back(current);
    return lines;
}

// Adds one glyph quad, (x, y) the raster's top left in font pixels (+y down).
void add_quad(Mesh::Surface& s, const AtlasGlyph& g, float x, float y, float unit, const glm::vec4& color) {
    uint32_t first = uint32_t(s.positions.size());
    float x0 = x * unit, x1 = (x + g.size.x) * unit;
    float y0 = -y * unit, y1 = -(y + g.size.y) * unit;
    s.positions.insert(s.positions.end(), {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}});
    s.normals.insert(s.normals.end(), 4, glm::vec3(0.0f, 0.0f, 1.0f));
    s.uvs.insert(s.uvs.end(),
                 {{g.uv0.x, g.uv0.y}, {g.uv1.x, g.uv0.y}, {g.uv1.x, g.uv1.y}, {g.uv0.x, g.uv1.y}});
    s.colors.insert(s.colors.end(), 4, color);
    // Clockwise seen from the front (+z), the renderer's front face.
    s.indices.insert(s.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Appends the quads of `from` after those of `to`, so they draw later.
void append_quads(Mesh::Surface& to, const Mesh::Surface& from) {
    const uint32_t offset = uint32_t(to.positions.size());
    to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
    to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
    to.uvs.insert(to.uvs.end(), from.uvs.begin(), from.uvs.end());
    to.colors.insert(to.colors.end(), from.colors.begin(), from.colors.end());
    for (uint32_t i : from.indices) to.indices.push_back(i + offset);
}

}  // namespace

void LabelBuilder::_layout(const Label3D& label, Built& built) {
    Font font(label.font_file().empty() ? FontFiles::ui_font() : label.font_file(), label.weight());
    int size = label.font_size();
    std::vector<std::u32string> lines = label_lines(label, font);
    std::vector<TextLine> shaped;
    float widest = 0.0f;
    for (const auto& line : lines) {
        shaped.push_back(font.shape(std::u32string_view(line), size));
        widest = std::max(widest, shaped.back().width);
    }
    float line_height = font.line_height(size);
    float ascent = font.ascent(size);
    float block_height = line_height * float(lines.size());
    float unit = label.pixel_size();
    glm::vec4 fill = label.modulate().to_vec4();
    glm::vec4 outline = label.outline_modulate().to_vec4();

    // Outline quads and fill quads per atlas page. A label's glyphs can sit
    // on different pages (an old fill raster, a fresh outline one), so every
    // outline surface goes before every fill surface: no outline ever lands
    // on a letter drawn earlier.
    std::map<int, Mesh::Surface> outline_pages, fill_pages;
    FontAtlas& atlas = FontAtlas::get();
    for (size_t li = 0; li < shaped.size(); ++li) {
        const TextLine& line = shaped[li];
        float start = 0.0f;
        switch (label.horizontal_alignment()) {
            case Label3D::HorizontalAlignment::LEFT:
                start = -widest * 0.5f;
                break;
            case Label3D::HorizontalAlignment::CENTER:
                start = -line.width * 0.5f;
                break;
            case Label3D::HorizontalAlignment::RIGHT:
                start = widest * 0.5f - line.width;
                break;
        }
        float baseline = -block_height * 0.5f + float(li) * line_height + ascent;
        for (const ShapedGlyph& g : line.glyphs) {
            float pen_x = start + g.x, pen_y = baseline + g.y;
            if (label.outline_size() > 0 && outline.w > 0.0f) {
                const AtlasGlyph& o = atlas.glyph(g.face, g.glyph, label.outline_size());
                if (o.page >= 0)
                    add_quad(outline_pages[o.page], o, pen_x + o.offset.x, pen_y + o.offset.y, unit, outline);
            }
            const AtlasGlyph& f = atlas.glyph(g.face, g.glyph, 0);
            if (f.page >= 0)
                add_quad(fill_pages[f.page], f, pen_x + f.offset.x, pen_y + f.offset.y, unit, fill);
        }
    }

    built.mesh = Mesh::create();
    // One material per page, shared by its outline and fill surfaces.
    std::map<int, std::shared_ptr<Material>> page_materials;
    // Keep the materials across rebuilds: a text change should not mean new programs.
    std::vector<std::shared_ptr<Material>> spare;
    for (const auto& m : built.materials)
        if (std::find(spare.begin(), spare.end(), m) == spare.end()) spare.push_back(m);
    size_t reused = 0;
    auto material_for = [&](int page) {
        std::shared_ptr<Material>& m = page_materials[page];
        if (m) return m;
        m = reused < spare.size() ? spare[reused++] : nullptr;
        if (!m) {
            m = Material::create(Material::Kind::UNSHADED);
            m->set_vertex_colors(true);
            m->set_transparent(true);
            m->set_depth_write(false);
            m->set_receive_shadows(false);
        }
        if (m->albedo_texture() != atlas.page(page)) m->set_albedo_texture(atlas.page(page));
        return m;
    };
    std::vector<std::shared_ptr<Material>> materials;
    auto add_surface = [&](int page, Mesh::Surface surface) {
        std::shared_ptr<Material> m = material_for(page);
        surface.material = m;
        built.mesh->add_surface(std::move(surface));
        materials.push_back(m);
    };
    // A page holding both outlines and fills goes last among the outlines
    // and first among the fills, as one surface: the usual label (one page)
    // stays one draw.
    int shared = -1;
    for (const auto& entry : outline_pages)
        if (fill_pages.count(entry.first)) shared = entry.first;
    for (auto& [page, surface] : outline_pages)
        if (page != shared) add_surface(page, std::move(surface));
    if (shared >= 0) {
        Mesh::Surface both = std::move(outline_pages[shared]);
        append_quads(both, fill_pages[shared]);
        add_surface(shared, std::move(both));
    }
    for (auto& [page, surface] : fill_pages)
        if (page != shared) add_surface(page, std::move(surface));
    built.materials = std::move(materials);
    built.empty = built.mesh->surface_count() == 0;
}

void LabelBuilder::_apply_switches(const Label3D& label, Built& built) {
    Material::CullMode cull = label.double_sided() ? Material::CullMode::DISABLED : Material::CullMode::BACK;
    for (auto& m : built.materials) {
        // Setters move the revision; only touch what changed.
        if (m->cull_mode() != cull) m->set_cull_mode(cull);
        if (m->depth_test() == label.no_depth_test()) m->set_depth_test(!label.no_depth_test());
        if (m->render_priority() != label.render_priority()) m->set_render_priority(label.render_priority());
    }
}

const LabelBuilder::Built& LabelBuilder::build(const Label3D& label) {
    Entry& e = _entries[&label];
    bool stale = e.life.expired() || e.revision != label.revision() || !(e.modulate == label.modulate()) ||
                 !(e.outline_modulate == label.outline_modulate()) || e.pixel_size != label.pixel_size();
    if (stale) {
        if (e.life.expired()) e = Entry();
        e.life = label.life_token();
        e.revision = label.revision();
        e.modulate = label.modulate();
        e.outline_modulate = label.outline_modulate();
        e.pixel_size = label.pixel_size();
        _layout(label, e.built);
    }
    _apply_switches(label, e.built);
    return e.built;
}

void LabelBuilder::sweep() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.life.expired())
            it = _entries.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
