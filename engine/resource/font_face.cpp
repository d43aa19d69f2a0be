/*
 * Opens a font file in both FreeType, for bitmaps, and HarfBuzz, for shaping, and sets the two to
 * the same size and weight so that advances fit the drawn shapes. open() builds both sides,
 * applies the weight and then reads the metrics. After that, shape() turns code points into glyph
 * indices and positions, and render() turns such an index into a bitmap. Distances inside the
 * libraries are in 1/64 pixel, hence the factors of 64.
 */
#include "engine/resource/font_face.hpp"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MULTIPLE_MASTERS_H
#include FT_STROKER_H
#include <hb.h>

namespace engine {

namespace {

constexpr FT_ULong WGHT_TAG = FT_MAKE_TAG('w', 'g', 'h', 't');

// Packs the bitmap into rows of exactly `width` bytes, since FreeType's rows may be padded. It
// expects one byte per pixel, which FT_RENDER_MODE_NORMAL gives.
void copy_bitmap(const FT_Bitmap& bitmap, GlyphRaster& out) {
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.alpha.assign(size_t(out.width) * size_t(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        // A negative pitch is read as rows stored bottom to top: with 5 rows and a pitch of -8,
        // the top row starts at byte 32.
        if (bitmap.pitch < 0)
            src = bitmap.buffer + static_cast<ptrdiff_t>(out.height - 1 - row) * -bitmap.pitch;
        std::memcpy(out.alpha.data() + size_t(row) * size_t(out.width), src, size_t(out.width));
    }
}

}  // namespace

// Each handle is tested because open() can give up halfway and drop a partly built face.
FontFace::~FontFace() {
    if (_stroker) FT_Stroker_Done(static_cast<FT_Stroker>(_stroker));
    if (_hb) hb_font_destroy(_hb);
    if (_ft) FT_Done_Face(_ft);
}

std::unique_ptr<FontFace> FontFace::open(void* ft_library, const std::string& path, int weight, int size) {
    auto library = static_cast<FT_Library>(ft_library);
    std::unique_ptr<FontFace> face(new FontFace());
    face->_path = path;
    face->_weight = weight;
    face->_size = std::max(1, size);
    if (FT_New_Face(library, path.c_str(), 0, &face->_ft) != 0) {
        face->_ft = nullptr;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face->_ft, 0, FT_UInt(face->_size)) != 0) return nullptr;
    FT_Stroker stroker = nullptr;
    // A missing stroker does not fail the opening; render() then draws the plain glyph even when
    // an outline is asked for.
    if (FT_Stroker_New(library, &stroker) == 0) face->_stroker = stroker;

    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return nullptr;
    hb_face_t* hb_face = hb_face_create(blob, 0);
    // The HarfBuzz face holds its own reference to the blob, and the font one to the face, so the
    // local references can go at once and everything is freed with `_hb`.
    hb_blob_destroy(blob);
    face->_hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    hb_font_set_scale(face->_hb, face->_size * 64, face->_size * 64);
    // Must come before the extents are read, as a variable font's metrics can change with its
    // weight.
    face->_apply_weight();

    hb_font_extents_t extents{};
    hb_font_get_h_extents(face->_hb, &extents);
    face->_ascent = float(extents.ascender) / 64.0f;
    // HarfBuzz gives the descender as negative below the baseline. An ascender of 992, a descender
    // of -256 and no gap become 15.5, 4 and a line height of 19.5.
    face->_descent = float(-extents.descender) / 64.0f;
    face->_line_height = face->_ascent + face->_descent + float(extents.line_gap) / 64.0f;
    return face;
}

// A variable font is set to the weight on its "wght" axis, clamped to the
// range the file offers; a static font ignores the weight.
void FontFace::_apply_weight() {
    if (!FT_HAS_MULTIPLE_MASTERS(_ft)) return;
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(_ft, &mm) != 0 || !mm) return;
    std::vector<FT_Fixed> coords(mm->num_axis);
    bool has_weight = false;
    float applied = float(_weight);
    for (FT_UInt i = 0; i < mm->num_axis; ++i) {
        const FT_Var_Axis& axis = mm->axis[i];
        // Coordinates are passed by position, so the axes other than weight need a value too and
        // keep their default.
        coords[i] = axis.def;
        if (axis.tag == WGHT_TAG) {
            // Axis values are 16.16 fixed point. A weight of 700 on an axis from 100 to 600 is
            // clamped to 600 * 65536, and `applied` becomes 600.
            FT_Fixed wanted = FT_Fixed(_weight) * 65536;
            coords[i] = std::clamp(wanted, axis.minimum, axis.maximum);
            applied = float(coords[i]) / 65536.0f;
            has_weight = true;
        }
    }
    if (has_weight) {
        FT_Set_Var_Design_Coordinates(_ft, mm->num_axis, coords.data());
        // HarfBuzz gets the clamped weight, the same one FreeType draws with; otherwise the
        // advances would belong to another weight.
        hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), applied};
        hb_font_set_variations(_hb, &variation, 1);
    }
    FT_Done_MM_Var(_ft->glyph->library, mm);
}

bool FontFace::has_glyph(char32_t code_point) const {
    return FT_Get_Char_Index(_ft, FT_ULong(code_point)) != 0;
}

std::vector<ShapedGlyph> FontFace::shape(std::u32string_view text, size_t start, size_t count) const {
    std::vector<ShapedGlyph> out;
    if (count == 0 || start >= text.size()) return out;
    count = std::min(count, text.size() - start);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                        unsigned(start), int(count));
    // Set before the guess, which fills in only what is still unset: script and language are
    // guessed, but the run stays left to right.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(_hb, buffer, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &n);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &n);
    out.reserve(n);
    float pen = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        ShapedGlyph g;
        g.face = this;
        g.glyph = infos[i].codepoint;
        g.cluster = infos[i].cluster;
        // The offset moves this glyph alone, while the pen follows only the advances. HarfBuzz's y
        // points up, so it is negated below.
        g.x = pen + float(positions[i].x_offset) / 64.0f;
        g.y = -float(positions[i].y_offset) / 64.0f;
        g.advance = float(positions[i].x_advance) / 64.0f;
        pen += g.advance;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
    return out;
}

GlyphRaster FontFace::render(uint32_t glyph, int outline) const {
    GlyphRaster out;
    // Embedded bitmaps are skipped so that a scalable glyph arrives as an outline the stroker can
    // use.
    if (FT_Load_Glyph(_ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return out;
    if (outline <= 0 || !_stroker || _ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        if (FT_Render_Glyph(_ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
        copy_bitmap(_ft->glyph->bitmap, out);
        out.left = _ft->glyph->bitmap_left;
        out.top = _ft->glyph->bitmap_top;
        return out;
    }
    FT_Glyph shape = nullptr;
    if (FT_Get_Glyph(_ft->glyph, &shape) != 0) return out;
    auto stroker = static_cast<FT_Stroker>(_stroker);
    FT_Stroker_Set(stroker, FT_Fixed(outline) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // The outer border encloses the glyph and the stroke around it, so the
    // fill drawn on top leaves exactly `outline` pixels showing.
    if (FT_Glyph_StrokeBorder(&shape, stroker, false, true) == 0 &&
        FT_Glyph_To_Bitmap(&shape, FT_RENDER_MODE_NORMAL, nullptr, true) == 0) {
        auto bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(shape);
        copy_bitmap(bitmap_glyph->bitmap, out);
        out.left = bitmap_glyph->left;
        out.top = bitmap_glyph->top;
    }
    // Both calls above free the glyph they replace, as their last argument asks, so `shape` is the
    // one left to free whether or not they succeeded.
    FT_Done_Glyph(shape);
    return out;
}

}  // namespace engine
