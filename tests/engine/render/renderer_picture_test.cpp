// Renders small scenes offscreen and checks facts about the pictures (where
// light, ink, shadow, fog and text land), never exact images. Every picture
// is also written to render_pictures/ under the build folder for a human look.

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/font_atlas.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "engine/scene/omni_light_3d.hpp"
#include "engine/scene/sub_viewport.hpp"
#include "engine/scene/world_environment.hpp"

namespace {

using namespace engine;

// pixel_of() and the loops over pixels assume a captured picture of exactly this size.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
const Color INK = Color::from_rgb24(0x1c1a24);

// Weighs the stored bytes directly, without undoing the sRGB curve, so results run from 0 to 255
// and the thresholds in the tests are on that scale.
float luminance(glm::u8vec4 p) {
    return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z;
}

std::shared_ptr<Material> toon(const Color& c) {
    auto m = Material::create(Material::Kind::TOON);
    m->set_albedo(c);
    return m;
}

std::shared_ptr<Material> unshaded(const Color& c) {
    auto m = Material::create(Material::Kind::UNSHADED);
    m->set_albedo(c);
    return m;
}

// Culling the front faces of the grown copy leaves a dark rim around the surface. `grow` sets how
// far the rim reaches beyond it.
std::shared_ptr<Material> ink_outline(float grow) {
    auto m = unshaded(INK);
    m->set_cull_mode(Material::CullMode::FRONT);
    m->set_grow(grow);
    return m;
}

// Holds the app, the world and the last picture. run_frame() raises the renderer's overlay signal,
// whose handler copies the framebuffer into _picture; frame() then saves that picture and returns
// it. There is one _picture per test, so a later frame() changes what an earlier returned
// reference shows.
class RendererPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<App>(AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        // Black is the value for "nothing drawn" that many checks compare against, some of them
        // exactly.
        _app->set_clear_color({0.0f, 0.0f, 0.0f, 1.0f});
        renderer().attach(*_app);
        // The renderer outlives the test and one test raises the sample count to 4, so it is set
        // back here; blended edge pixels would upset the tests that count them.
        renderer().set_msaa_samples(1);
        // Connected once for the whole test, so every frame refreshes _picture without any call
        // from the test body.
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        world = _app->tree().root()->make_child<Node3D>("World");
        camera = world->make_child<Camera3D>("Camera");
        camera->make_current();
    }

    void TearDown() override {
        if (_app) _app->tree().root()->remove_child(world);
        _app.reset();
    }

    static Renderer& renderer() { return Renderer::get(); }

    // Draws one frame and keeps it as render_pictures/<name>.png.
    const Image& frame(const std::string& name) {
        _app->run_frame(1.0 / 60.0);
        // Does nothing when the folder exists. The path is relative, so the pictures land under
        // the directory the test runs in.
        std::filesystem::create_directories("render_pictures");
        // save_png() reports an empty string on success. A failed save marks the test as failed
        // but still lets it check the pixels.
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    // Uses the camera as it stands now, so the camera must be placed before this is called. The
    // result can lie outside the picture if the point is out of view.
    glm::ivec2 pixel_of(const glm::vec3& world_point) const {
        glm::vec2 p = camera->unproject_position(world_point, glm::vec2(WIDTH, HEIGHT));
        return glm::ivec2(glm::round(p));
    }

    // Builds a new mesh on each call, so two nodes added this way do not share one.
    MeshInstance3D* add_mesh(Node* parent, Mesh::Surface surface, std::shared_ptr<Material> material,
                             const glm::vec3& position) {
        auto* node = parent->make_child<MeshInstance3D>();
        node->set_mesh(PrimitiveMeshes::make(std::move(surface), std::move(material)));
        node->set_position(position);
        return node;
    }

    // Returns the environment itself, so a test can change it between frames and compare the
    // pictures. Tests that don't call this run without an environment node.
    Environment& add_environment() {
        auto* we = world->make_child<WorldEnvironment>();
        we->set_environment(Environment::create());
        return *we->environment();
    }

    Object _owner;
    std::unique_ptr<App> _app;
    Image _picture;
    Node3D* world = nullptr;
    Camera3D* camera = nullptr;
};

TEST_F(RendererPicture, ToonSphereIsLitInkedAndShadowsTheFloor) {
    Environment& env = add_environment();
    env.set_ambient_color(Color(0.3f, 0.3f, 0.35f));
    env.set_ambient_energy(0.5f);
    auto* sun = world->make_child<DirectionalLight3D>();
    sun->set_shadow_enabled(true);
    sun->set_rotation(glm::vec3(glm::radians(-60.0f), glm::radians(30.0f), 0.0f));
    add_mesh(world, PrimitiveMeshes::plane({20.0f, 20.0f}), toon(Color(0.8f, 0.8f, 0.8f)), glm::vec3(0.0f));
    auto sphere_material = toon(Color(0.9f, 0.3f, 0.2f));
    // The ink shell hangs on the sphere's material alone; the floor has no rim that could be
    // mistaken for it.
    sphere_material->set_next_pass(ink_outline(0.08f));
    glm::vec3 center(0.0f, 1.2f, 0.0f);
    add_mesh(world, PrimitiveMeshes::sphere(1.0f, 48, 24), sphere_material, center);
    camera->set_position(glm::vec3(0.0f, 2.5f, 6.0f));
    camera->look_at(center);

    const Image& img = frame("toon_sphere");

    // The centre faces the camera, which stands on the light's side: lit, reddish.
    glm::u8vec4 mid = img.get_pixel(pixel_of(center).x, pixel_of(center).y);
    EXPECT_GT(mid.x, 120);
    EXPECT_GT(mid.x, mid.y + 40);
    // Walking right from the centre, the red gives way to ink before the floor.
    glm::ivec2 c = pixel_of(center);
    // The order matters: a bright pixel ends the walk only after ink was met, so a highlight on
    // the sphere cannot pass for the floor. If no floor follows the ink, x runs up to WIDTH and
    // the check below fails.
    bool ink = false;
    int x = c.x;
    for (; x < WIDTH; ++x) {
        glm::u8vec4 p = img.get_pixel(x, c.y);
        if (luminance(p) < 40.0f) ink = true;
        if (ink && luminance(p) > 120.0f) break;  // the lit floor beyond
    }
    EXPECT_TRUE(ink) << "no ink rim on the row through the centre";
    EXPECT_LT(x, WIDTH) << "the floor shows beyond the rim";

    // The floor where the sphere's shadow falls is darker than open floor.
    glm::vec3 dir = sun->direction();
    // Follows the light from the sphere's centre down to y = 0. With the sun pitched 60 degrees,
    // dir.y is -0.866, so the factor is 1.2 / 0.866 = 1.39 and the point lies about 0.69 m beside
    // the spot under the centre.
    glm::vec3 shadow_point = center + dir * (-center.y / dir.y);
    glm::ivec2 sp = pixel_of(shadow_point);
    glm::ivec2 open = pixel_of(glm::vec3(-3.0f, 0.0f, 2.0f));
    // Stops the test if the shadow falls outside the picture, where there is no pixel to compare.
    ASSERT_TRUE(img.contains(sp.x, sp.y)) << sp.x << "," << sp.y;
    // The 30 is a margin: the shadow has to be clearly darker, not just a rounding step.
    EXPECT_LT(luminance(img.get_pixel(sp.x, sp.y)) + 30.0f, luminance(img.get_pixel(open.x, open.y)));
    EXPECT_GE(renderer().stats().shadow_draw_calls, 1);
}

TEST_F(RendererPicture, TenThousandInstancedCubesCostOneDrawCall) {
    auto mm = MultiMesh::create();
    // Cubes of 0.08 on a grid of 0.1 leave gaps, so neighbours don't touch.
    auto cube = PrimitiveMeshes::make(PrimitiveMeshes::box({0.08f, 0.08f, 0.08f}), unshaded(Color(1, 1, 1)));
    mm->set_mesh(cube);
    mm->set_use_colors(true);
    mm->set_instance_count(10000);
    for (int i = 0; i < 10000; ++i) {
        // Index 250, for example, becomes x = 50 and z = 2. Columns below 50 lie left of the
        // world's centre and are red, the others are blue.
        int x = i % 100, z = i / 100;
        mm->set_instance_transform(
            i, Transform3D(glm::mat3(1.0f), glm::vec3(x * 0.1f - 5.0f, 0.0f, z * 0.1f - 5.0f)));
        mm->set_instance_color(i, x < 50 ? Color(1.0f, 0.1f, 0.1f) : Color(0.1f, 0.2f, 1.0f));
    }
    auto* field = world->make_child<MultiMeshInstance3D>();
    field->set_multimesh(mm);
    // Looking straight down would make the view direction parallel to the up axis and leave
    // look_at() without a defined roll; the 0.01 avoids that.
    camera->set_position(glm::vec3(0.0f, 9.0f, 0.01f));
    camera->look_at(glm::vec3(0.0f));

    const Image& img = frame("instanced_cubes");

    EXPECT_EQ(renderer().stats().draw_calls, 1);
    // A box is 6 faces of 2 triangles, so 12 for each instance.
    EXPECT_EQ(renderer().stats().triangles, 10000 * 12);
    glm::ivec2 left = pixel_of(glm::vec3(-2.5f, 0.04f, 0.0f)), right = pixel_of(glm::vec3(2.5f, 0.04f, 0.0f));
    glm::u8vec4 l = img.get_pixel(left.x, left.y), r = img.get_pixel(right.x, right.y);
    // Checks colour on both sides, so instance colours that are lost or mixed up would show even
    // though the call count is right.
    EXPECT_GT(l.x, l.z + 100);
    EXPECT_GT(r.z, r.x + 100);

    // Fewer visible instances are honoured in the same single call.
    mm->set_visible_instance_count(100);
    frame("instanced_cubes_row");
    EXPECT_EQ(renderer().stats().draw_calls, 1);
    EXPECT_EQ(renderer().stats().triangles, 100 * 12);
}

// One mesh drawn from several instance sources: plain nodes (the frame's
// stream, at a new slot each frame) and batches whose buffers come and go,
// so a freed buffer's name is handed to the next batch.
TEST_F(RendererPicture, SharedMeshDrawsFromEachSourceOfInstances) {
    // One mesh for all sources, so the renderer has to point the same geometry at different
    // instance data from draw to draw.
    auto quad = PrimitiveMeshes::make(PrimitiveMeshes::quad({0.5f, 0.5f}), unshaded(Color(1, 1, 1)));
    // Batches fill the row at y = 0.5 and plain nodes the row at y = -0.5, so a draw that reads
    // the wrong instance data lights a spot that should be dark.
    auto batch_at = [&](std::vector<float> xs) {
        auto mm = MultiMesh::create();
        mm->set_mesh(quad);
        mm->set_instance_count(int(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
            mm->set_instance_transform(int(i), Transform3D(glm::mat3(1.0f), glm::vec3(xs[i], 0.5f, 0.0f)));
        auto* node = world->make_child<MultiMeshInstance3D>();
        node->set_multimesh(mm);
        return node;
    };
    // Reads the latest picture, so it must be called after the frame it is meant to check.
    auto lit = [&](float x, float y) {
        glm::ivec2 p = pixel_of(glm::vec3(x, y, 0.0f));
        return luminance(_picture.get_pixel(p.x, p.y)) > 200.0f;
    };
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));
    auto* plain = world->make_child<MeshInstance3D>();
    plain->set_mesh(quad);
    plain->set_position(glm::vec3(-1.5f, -0.5f, 0.0f));
    MultiMeshInstance3D* first = batch_at({-1.5f, -0.5f});

    frame("shared_mesh_first");
    EXPECT_TRUE(lit(-1.5f, -0.5f));
    EXPECT_TRUE(lit(-1.5f, 0.5f));
    EXPECT_TRUE(lit(-0.5f, 0.5f));

    // The first batch's buffer is freed after this frame; a second plain
    // node takes the stream's first slot.
    world->remove_child(first);
    auto* other = world->make_child<MeshInstance3D>();
    other->set_mesh(quad);
    other->set_position(glm::vec3(1.5f, -0.5f, 0.0f));
    frame("shared_mesh_between");
    // The removed batch must be gone at once, while the plain nodes below keep their places.
    EXPECT_FALSE(lit(-0.5f, 0.5f));
    EXPECT_TRUE(lit(-1.5f, -0.5f));
    EXPECT_TRUE(lit(1.5f, -0.5f));

    // The new batch uses other x positions than the first, so stale data would light the left half
    // of the upper row.
    batch_at({0.5f, 1.5f});
    frame("shared_mesh_second");
    EXPECT_FALSE(lit(-1.5f, 0.5f)) << "drawn from the freed batch";
    EXPECT_FALSE(lit(-0.5f, 0.5f)) << "drawn from the freed batch";
    EXPECT_TRUE(lit(0.5f, 0.5f));
    EXPECT_TRUE(lit(1.5f, 0.5f));
    EXPECT_TRUE(lit(-1.5f, -0.5f));
    EXPECT_TRUE(lit(1.5f, -0.5f));
}

TEST_F(RendererPicture, BillboardLabelSitsWhereItsAnchorProjects) {
    camera->set_position(glm::vec3(0.0f, 1.0f, 5.0f));
    camera->look_at(glm::vec3(0.0f, 1.0f, 0.0f));
    // Off centre in both directions, so a label that ignored its anchor and sat in the middle
    // would fail.
    glm::vec3 anchor(1.2f, 1.6f, -1.0f);
    auto* label = world->make_child<Label3D>();
    label->set_text("OLÁ");
    label->set_font_size(48);
    label->set_outline_size(8);
    label->set_pixel_size(0.01f);
    label->set_billboard(true);
    label->set_position(anchor);

    const Image& img = frame("label_billboard");

    // Bounds of everything that is not background.
    glm::ivec2 lo(WIDTH, HEIGHT), hi(-1, -1);
    // The bounds start inside out, so the first drawn pixel sets both corners. If nothing is
    // drawn, hi stays at -1, which the ASSERT after the loop catches.
    int white = 0, dark_ring = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            glm::u8vec4 p = img.get_pixel(x, y);
            if (p.x > 200 && p.y > 200 && p.z > 200) ++white;
            if (p.x > 0 || p.y > 0 || p.z > 0) {
                lo = glm::min(lo, glm::ivec2(x, y));
                hi = glm::max(hi, glm::ivec2(x, y));
            }
        }
    }
    ASSERT_GE(hi.x, 0) << "nothing drawn";
    // The black outline makes a ring of dark pixels between text and background:
    // the text's own white covers the middle.
    (void)dark_ring;
    EXPECT_GT(white, 50);
    // The middle of the bounds stands for the label's position. The outline goes all round the
    // text, so it hardly shifts this point.
    glm::vec2 center = glm::vec2(lo + hi) * 0.5f;
    glm::vec2 expected = camera->unproject_position(anchor, glm::vec2(WIDTH, HEIGHT));
    EXPECT_NEAR(center.x, expected.x, 4.0f);
    EXPECT_NEAR(center.y, expected.y, 6.0f);
    // Turned toward the camera even when the label itself is turned away.
    label->set_rotation(glm::vec3(0.0f, 3.1f, 0.0f));
    // `img` and `turned` are the same picture object, so the first count had to be taken before
    // this frame.
    const Image& turned = frame("label_billboard_turned");
    int white_turned = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) white_turned += turned.get_pixel(x, y).x > 200 ? 1 : 0;
    // Allows a tenth of the first count plus 5 pixels for edges that fall differently on the pixel
    // grid.
    EXPECT_NEAR(white_turned, white, white / 10 + 5);
}

TEST_F(RendererPicture, LabelOutlineIsDrawnUnderTheText) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    add_mesh(world, PrimitiveMeshes::quad({10.0f, 10.0f}), unshaded(Color(0.0f, 0.8f, 0.0f)),
             glm::vec3(0, 0, -1));
    auto* label = world->make_child<Label3D>();
    label->set_text("I");
    label->set_font_size(64);
    label->set_outline_size(10);
    label->set_outline_modulate(Color(0.0f, 0.0f, 0.0f));
    label->set_pixel_size(0.02f);

    const Image& img = frame("label_outline");

    // Across the letter's middle row: green, then black ink, then white, then ink, then green.
    glm::ivec2 c = pixel_of(glm::vec3(0.0f));
    int y = c.y;
    bool seen_white = false, ink_before = false, ink_after = false;
    for (int x = c.x - 60; x <= c.x + 60; ++x) {
        glm::u8vec4 p = img.get_pixel(x, y);
        // The green wall has a luminance of about 146 and no red or blue, so it counts neither as
        // ink nor as fill.
        bool ink = luminance(p) < 30.0f;
        bool fill = p.x > 200 && p.z > 200;
        if (fill) seen_white = true;
        // What was seen so far tells the two sides apart: dark pixels before the first white are
        // the left outline, those after it the right one. An outline drawn over the text would
        // hide the white and fail the first check.
        if (ink && !seen_white) ink_before = true;
        if (ink && seen_white) ink_after = true;
    }
    EXPECT_TRUE(seen_white);
    EXPECT_TRUE(ink_before);
    EXPECT_TRUE(ink_after);
}

TEST_F(RendererPicture, EveryLetterCoversTheOutlinesOfItsNeighbours) {
    // Name tags and bench lines: thick outlines on letters close together.
    // A letter's fill can sit on an older atlas page than the outlines drawn
    // around it (the page filled up between the two rasters); no outline may
    // cover a letter, whatever page each raster lives on.
    struct Case {
        const char* text;
        int outline;  // one per case, so its outline rasters are made here
    };
    const Case cases[] = {{"CPU 3", 13}, {"CPU 12", 15}, {"FORA 0:17", 11}};
    constexpr int SIZE = 32;
    constexpr int WEIGHT = 600;
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    // The atlas is shared and keeps its rasters between tests, so the page count is compared with
    // a value read here rather than with a fixed number.
    FontAtlas& atlas = FontAtlas::get();
    const Font font(FontFiles::ui_font(), WEIGHT);
    const Font filler(FontFiles::ui_font(), 300);
    for (const Case& c : cases) {
        // The fills first, then enough big rasters that the outlines open a new page.
        for (const ShapedGlyph& g : font.shape(std::string_view(c.text), SIZE).glyphs)
            atlas.glyph(g.face, g.glyph, 0);
        const int pages = atlas.page_count();
        // Glyph 0 is the font's "missing glyph", so the ids start at 1. Large rasters at size 150
        // fill the page until another one opens; the cap of 4000 ends the loop if that doesn't
        // happen, and the ASSERT below reports it.
        for (uint32_t id = 1; atlas.page_count() == pages && id < 4000; ++id)
            atlas.glyph(filler.face(150), id, 0);
        ASSERT_GT(atlas.page_count(), pages);

        auto* label = world->make_child<Label3D>();
        label->set_text(c.text);
        label->set_font(font);
        label->set_font_size(SIZE);
        label->set_outline_size(c.outline);
        label->set_outline_modulate(INK);
        label->set_pixel_size(0.025f);
        label->set_no_depth_test(true);
        // A copy, not a reference: the plain frame below overwrites the picture that frame()
        // returns.
        const Image outlined = frame(std::string("label_close_") + std::to_string(c.outline));
        // The same label without its outline gives the mask of pixels that belong to letters.
        label->set_outline_size(0);
        const Image& plain = frame(std::string("label_close_plain_") + std::to_string(c.outline));
        int letter = 0, covered = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                // Soft edge pixels are left out, as an outline may rightly darken them.
                if (luminance(plain.get_pixel(x, y)) < 200.0f) continue;
                ++letter;
                // A pixel that was bright without the outline and is dark with it has been
                // covered.
                covered += luminance(outlined.get_pixel(x, y)) < 120.0f ? 1 : 0;
            }
        EXPECT_GT(letter, 400) << c.text;
        // Accepts 1 covered pixel in 100: a count of 500 letter pixels allows 5.
        EXPECT_LE(covered, letter / 100) << c.text << ": letter pixels under an outline";
        // Otherwise the next case would draw its text over this one.
        world->remove_child(label);
    }
}

TEST_F(RendererPicture, PrintedTextSortsAgainstOpaqueBodies) {
    // A label behind a wall with the alpha-cut pre-pass is hidden by the wall;
    // with no depth test it shows through.
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));
    // The wall is pure blue, so a high red value in the counts below can come from the white text
    // and nothing else.
    add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), unshaded(Color(0.0f, 0.0f, 1.0f)),
             glm::vec3(0, 0, 0));
    auto* label = world->make_child<Label3D>();
    label->set_text("W");
    label->set_font_size(64);
    label->set_outline_size(0);
    label->set_pixel_size(0.01f);
    label->set_alpha_cut(Label3D::AlphaCut::OPAQUE_PREPASS);
    label->set_double_sided(false);
    label->set_position(glm::vec3(0.0f, 0.0f, -0.5f));
    auto count_white = [](const Image& img) {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) n += img.get_pixel(x, y).x > 200 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count_white(frame("label_behind_wall")), 0);
    // Same place, same wall: the depth test is the single thing that changed between the two
    // counts.
    label->set_no_depth_test(true);
    EXPECT_GT(count_white(frame("label_no_depth_test")), 50);
    // In front of the wall the pre-passed text shows and keeps its shape.
    label->set_no_depth_test(false);
    label->set_position(glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_GT(count_white(frame("label_before_wall")), 50);
    // Drawn from the front only: from behind it is gone.
    label->set_rotation(glm::vec3(0.0f, 3.14159f, 0.0f));
    EXPECT_EQ(count_white(frame("label_from_behind")), 0);
}

TEST_F(RendererPicture, FogThickensWithDistanceAndCanSpareTheSky) {
    Environment& env = add_environment();
    env.set_background(Environment::Background::COLOR);
    env.set_background_color(Color(0.0f, 0.0f, 0.0f));
    env.set_fog_enabled(true);
    env.set_fog_color(Color(0.9f, 0.9f, 0.9f));
    // The near box's face is 2.5 m away, half a metre into the fog. The far one, at 19.5 m, is
    // 17.5 m into a range of 28 m.
    env.set_fog_start(2.0f);
    env.set_fog_end(30.0f);
    env.set_fog_sky_affect(0.0f);
    camera->set_position(glm::vec3(0.0f, 0.0f, 0.0f));
    auto red = unshaded(Color(1.0f, 0.0f, 0.0f));
    add_mesh(world, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), red, glm::vec3(-1.0f, 0.0f, -3.0f));
    add_mesh(world, PrimitiveMeshes::box({4.0f, 4.0f, 1.0f}), red, glm::vec3(6.0f, 0.0f, -20.0f));

    const Image& img = frame("fog");

    // Both points lie on the front faces: the boxes are 1 m deep and centred at -3 and -20.
    glm::ivec2 near_px = pixel_of(glm::vec3(-1.0f, 0.0f, -2.5f)),
               far_px = pixel_of(glm::vec3(6.0f, 0.0f, -19.5f));
    glm::u8vec4 n = img.get_pixel(near_px.x, near_px.y), f = img.get_pixel(far_px.x, far_px.y);
    EXPECT_GT(n.x, 200);
    // The boxes are pure red, so green in their pixels can come from the fog alone and measures
    // how much of it there is.
    EXPECT_LT(n.y, 60);
    EXPECT_GT(f.y, n.y + 60) << "far box takes the fog colour";
    // A corner pixel, well away from both boxes, shows the background.
    glm::u8vec4 sky = img.get_pixel(2, 2);
    EXPECT_LT(luminance(sky), 5.0f) << "the sky keeps its colour";

    env.set_fog_sky_affect(1.0f);
    // Takes the pixel by value from the new frame; the earlier picture is no longer needed.
    glm::u8vec4 fogged_sky = frame("fog_sky").get_pixel(2, 2);
    EXPECT_GT(luminance(fogged_sky), 200.0f);
}

TEST_F(RendererPicture, TransparencySortsByPriorityThenBackToFront) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));
    // At alpha 0.6 the quad blended last counts 0.6 and the one beneath it 0.6 * 0.4 = 0.24, so
    // the stronger channel tells the drawing order. Culling is off so that the facing of the quads
    // plays no part.
    auto half = [](Color c) {
        auto m = unshaded(c.with_alpha(0.6f));
        m->set_transparent(true);
        m->set_cull_mode(Material::CullMode::DISABLED);
        return m;
    };
    auto front = half(Color(1.0f, 0.0f, 0.0f)), back = half(Color(0.0f, 0.0f, 1.0f));
    // Added front first, so only the sort can put the back one first.
    add_mesh(world, PrimitiveMeshes::quad({2.0f, 2.0f}), front, glm::vec3(0.0f, 0.0f, 0.0f));
    add_mesh(world, PrimitiveMeshes::quad({2.0f, 2.0f}), back, glm::vec3(0.0f, 0.0f, -1.0f));
    // Both quads cover this pixel, one metre apart in depth.
    glm::ivec2 c = pixel_of(glm::vec3(0.0f));

    glm::u8vec4 p = frame("transparent_sorted").get_pixel(c.x, c.y);
    EXPECT_GT(p.x, p.z) << "the nearer red is blended last";

    // Priority is compared before distance, so the far blue quad now goes on top of the red one.
    back->set_render_priority(1);
    p = frame("transparent_priority").get_pixel(c.x, c.y);
    EXPECT_GT(p.z, p.x) << "a higher priority draws later whatever the distance";
}

TEST_F(RendererPicture, RebuiltMeshIsUploadedAgainAndDeadOnesAreReleased) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));
    auto* node =
        add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), unshaded(Color(1, 1, 1)), glm::vec3(0.0f));
    frame("mesh_before");
    // A lower bound, since the first frame may upload more than this mesh.
    EXPECT_GE(renderer().stats().uploads, 1);
    frame("mesh_same");
    // A mesh that has not changed must not be sent to the GPU again.
    EXPECT_EQ(renderer().stats().uploads, 0);
    // x = 1.5 lies outside the first quad, which ends at 0.5, and inside the rebuilt one, which
    // ends at 2.
    glm::ivec2 side = pixel_of(glm::vec3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(_picture.get_pixel(side.x, side.y).x, 0);

    // The trail is rebuilt every frame: a new revision means a new upload.
    Mesh::Surface wider = PrimitiveMeshes::quad({4.0f, 1.0f});
    // set_surface() replaces the surface whole, material included, so the old material is carried
    // over by hand.
    wider.material = node->mesh()->surface_material(0);
    node->mesh()->set_surface(0, std::move(wider));
    const Image& wide = frame("mesh_rebuilt");
    EXPECT_EQ(renderer().stats().uploads, 1);
    EXPECT_GT(wide.get_pixel(side.x, side.y).x, 200);

    // Compared as a difference, because the shared renderer may hold other meshes as well.
    int before = renderer().resident().meshes;
    // The node held the last reference to the mesh, so the renderer has to notice that it died and
    // free its buffers in the next frame.
    node->set_mesh(nullptr);
    frame("mesh_gone");
    EXPECT_EQ(renderer().resident().meshes, before - 1);
}

TEST_F(RendererPicture, CustomProgramGetsParametersInstanceDataAndClock) {
    // The fragment code keeps the part where u is at most `cut`, multiplies the tint by the value
    // passed from the instance's custom data, and adds green once TIME is over 99. The program
    // stays registered in the shared library under this name.
    ShaderLibrary::get().add_program(
        "test_stripes",
        CustomShader{
            .common = "uniform vec4 tint;\nuniform float cut;\n",
            .vertex = "VARYING0 = vec4(INSTANCE_CUSTOM.x);",
            .fragment =
                "if (UV.x > cut) discard;\n"
                "ALBEDO = srgb_to_linear(tint.rgb) * VARYING0.x + vec3(0.0, TIME > 99.0 ? 1.0 : 0.0, 0.0);",
        });
    auto m = Material::create(Material::Kind::CUSTOM);
    m->set_program("test_stripes");
    // Parameter names must match the uniforms declared in the program's common part. The tint goes
    // in as an sRGB colour and is converted inside the shader.
    m->set_parameter("tint", Material::ColorParam{Color(1.0f, 0.0f, 1.0f)});
    m->set_parameter("cut", 0.5f);
    m->set_cull_mode(Material::CullMode::DISABLED);
    auto mm = MultiMesh::create();
    mm->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::quad({2.0f, 2.0f}), m));
    mm->set_use_custom_data(true);
    mm->set_instance_count(1);
    // 1 lets the full tint through; if custom data did not arrive as 1, the red and blue checks
    // would show it.
    mm->set_instance_custom_data(0, glm::vec4(1.0f, 0, 0, 0));
    world->make_child<MultiMeshInstance3D>()->set_multimesh(mm);
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    // 100 is over the shader's limit of 99. Magenta plus green gives white, so one white pixel
    // proves that the tint, the custom data and the clock all arrived.
    renderer().pin_clock(100.0);

    const Image& img = frame("custom_program");
    // The renderer is shared, so a pinned clock would stay in force for later tests.
    renderer().unpin_clock();

    // On a quad 2 wide these points have u = 0.25 and u = 0.75, either side of the cut at 0.5.
    glm::ivec2 left = pixel_of(glm::vec3(-0.5f, 0.0f, 0.0f)), right = pixel_of(glm::vec3(0.5f, 0.0f, 0.0f));
    glm::u8vec4 l = img.get_pixel(left.x, left.y);
    EXPECT_GT(l.x, 200);
    EXPECT_GT(l.y, 200) << "the clock reached the program";
    EXPECT_GT(l.z, 200);
    EXPECT_EQ(luminance(img.get_pixel(right.x, right.y)), 0.0f) << "discarded half";
    EXPECT_TRUE(renderer().errors().empty());
}

TEST_F(RendererPicture, UnknownOrBrokenProgramsAreReportedAndSkipped) {
    // The name used in the fragment code is declared nowhere, so the program cannot compile.
    ShaderLibrary::get().add_program("test_broken", CustomShader{.fragment = "ALBEDO = not_a_thing;"});
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    for (const char* name : {"test_broken", "test_never_registered"}) {
        auto m = Material::create(Material::Kind::CUSTOM);
        m->set_program(name);
        add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), m, glm::vec3(0.0f));
    }
    // The list can already hold errors from earlier work with the shared renderer, so the new ones
    // are counted from here.
    size_t errors_before = renderer().errors().size();
    const Image& img = frame("broken_program");
    // One error for the program that fails to compile and one for the name that was never
    // registered; the frame itself goes on.
    EXPECT_EQ(renderer().errors().size(), errors_before + 2);
    glm::ivec2 c = pixel_of(glm::vec3(0.0f));
    EXPECT_EQ(luminance(img.get_pixel(c.x, c.y)), 0.0f);
}

TEST_F(RendererPicture, SubViewportDrawsItsOwnWorldOnATransparentTexture) {
    // Made under the root beside `world`, which is why the test removes it itself: TearDown()
    // takes out `world` alone.
    auto* vp = _app->tree().root()->make_child<SubViewport>("Preview");
    vp->set_size({64, 64});
    vp->set_transparent_background(true);
    auto* inner_camera = vp->make_child<Camera3D>();
    inner_camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    // Parented to the viewport, so the box belongs to the inner world and must not show in the
    // main picture.
    add_mesh(vp, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), unshaded(Color(1.0f, 0.5f, 0.0f)),
             glm::vec3(0.0f));

    frame("sub_viewport_main");
    uint32_t texture = renderer().sub_viewport_texture(vp);
    ASSERT_NE(texture, 0u);
    // 64 * 64 pixels of 4 bytes; glGetTexImage() writes the whole texture, so the buffer must not
    // be smaller.
    std::vector<uint8_t> pixels(64 * 64 * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL stores the bottom row first, but the corner and the centre tested here mean the same
    // either way up.
    auto at = [&](int x, int y) { return &pixels[size_t((y * 64 + x) * 4)]; };
    EXPECT_EQ(at(1, 1)[3], 0) << "transparent around the box";
    EXPECT_EQ(at(32, 32)[3], 255);
    EXPECT_GT(at(32, 32)[0], 240);
    // 0.5 * 255 is about 128: the colour comes out as it was given, without a second sRGB
    // conversion.
    EXPECT_NEAR(at(32, 32)[1], 128, 4) << "sRGB bytes, as given";
    // The main world has no such box.
    glm::ivec2 c = pixel_of(glm::vec3(0.0f));
    EXPECT_EQ(luminance(_picture.get_pixel(c.x, c.y)), 0.0f);
    _app->tree().root()->remove_child(vp);
}

TEST_F(RendererPicture, ScreenshotIsWrittenAsPng) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    add_mesh(world, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), unshaded(Color(1, 1, 1)), glm::vec3(0.0f));
    std::filesystem::create_directories("render_pictures");
    std::string path = "render_pictures/screenshot.png";
    // Removes a file left by an earlier run, which would otherwise satisfy the size check.
    std::filesystem::remove(path);
    // Empty until the signal is raised, which sets "no answer yet" apart from an answer with an
    // empty error text.
    std::optional<std::string> error;
    renderer().screenshot_done.connect(&_owner, [&](const std::string&, const std::string& e) { error = e; });
    // The request only queues the work; the next frame writes the file and raises screenshot_done.
    renderer().request_screenshot(path);
    frame("screenshot_frame");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "");
    EXPECT_GT(std::filesystem::file_size(path), 100u);

    // The folder does not exist and is not created, so the save must fail and the handler must
    // replace the empty text from the first shot.
    renderer().request_screenshot("render_pictures/no_such_folder/shot.png");
    frame("screenshot_bad_path");
    EXPECT_NE(*error, "");
}

// Pixels of `img` for which `pred` holds.
template <class Pred>
int count_pixels(const Image& img, Pred pred) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += pred(img.get_pixel(x, y)) ? 1 : 0;
    return n;
}

// Gives 0 for an empty or fully black picture.
float brightest(const Image& img) {
    float best = 0.0f;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) best = std::max(best, luminance(img.get_pixel(x, y)));
    return best;
}

TEST_F(RendererPicture, StandardSpecularHighlightCanBeSwitchedOff) {
    auto* sun = world->make_child<DirectionalLight3D>();
    // The light comes from behind the camera, 20 degrees above it, so the highlight falls on the
    // visible side, about 10 degrees above the sphere's centre.
    sun->set_rotation(glm::vec3(glm::radians(-20.0f), 0.0f, 0.0f));
    auto m = Material::create(Material::Kind::STANDARD);
    m->set_albedo(Color(0.2f, 0.2f, 0.6f));
    m->set_roughness(0.3f);
    add_mesh(world, PrimitiveMeshes::sphere(1.0f, 48, 24), m, glm::vec3(0.0f));
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));

    // Kept as a number because the second frame overwrites the picture it was measured on.
    float with_highlight = brightest(frame("specular_on"));
    m->set_specular_enabled(false);
    float without = brightest(frame("specular_off"));
    EXPECT_GT(with_highlight, without + 25.0f);
}

TEST_F(RendererPicture, TexturesRepeatWithTheUvScaleAndFilterAsAsked) {
    // A black image in which two diagonal pixels are then made white, so both rows and columns
    // alternate.
    auto checker = std::make_shared<Image>(2, 2, glm::u8vec4(0, 0, 0, 255));
    checker->set_pixel(1, 0, glm::u8vec4(255, 255, 255, 255));
    checker->set_pixel(0, 1, glm::u8vec4(255, 255, 255, 255));
    camera->set_position(glm::vec3(0.0f, 0.0f, 1.0f));
    struct Case {
        Texture::Filter filter;
        bool crisp;
    };
    for (Case c : {Case{Texture::Filter::NEAREST, true}, Case{Texture::Filter::LINEAR, false}}) {
        auto m = unshaded(Color(1, 1, 1));
        m->set_albedo_texture(Texture::create(checker, c.filter, true, true));
        m->set_uv_scale(glm::vec2(4.0f));
        auto* quad = add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), m, glm::vec3(0.0f));
        const Image& img = frame(c.crisp ? "texture_nearest" : "texture_linear");
        // Along the middle row of the quad: 4 repeats of 2 texels = 8 runs.
        glm::ivec2 a = pixel_of(glm::vec3(-0.5f, 0.05f, 0.0f)), b = pixel_of(glm::vec3(0.5f, 0.05f, 0.0f));
        int runs = 0, greys = 0;
        bool last_white = false;
        // Leaves out the pixels at both ends, where the quad's own edge could count as another
        // run.
        for (int x = a.x + 1; x < b.x - 1; ++x) {
            float l = luminance(img.get_pixel(x, a.y));
            bool white = l > 127.0f;
            // The first pixel opens a run whatever its colour; after that a run starts where black
            // and white swap.
            if (x == a.x + 1 || white != last_white) ++runs;
            last_white = white;
            // Values well between black and white come from blending two texels. Nearest filtering
            // should give almost none.
            greys += (l > 40.0f && l < 215.0f) ? 1 : 0;
        }
        if (c.crisp) {
            EXPECT_EQ(runs, 8);
            EXPECT_LE(greys, 2);
        } else {
            EXPECT_GT(greys, 10) << "linear filtering blends neighbouring texels";
        }
        // The quads of both cases share one place, so the first must go before the second is
        // drawn.
        world->remove_child(quad);
    }
}

TEST_F(RendererPicture, OmniLightReachesOnlyItsRange) {
    add_mesh(world, PrimitiveMeshes::plane({20.0f, 20.0f}), toon(Color(1, 1, 1)), glm::vec3(0.0f));
    auto* lamp = world->make_child<OmniLight3D>();
    lamp->set_position(glm::vec3(-2.0f, 0.5f, 0.0f));
    // The lamp stands at x = -2, so its light ends before x = -0.5. The far point at x = 2 is 4 m
    // away and must stay exactly black.
    lamp->set_range(1.5f);
    // The small z offset again keeps the downward view from lining up with the up axis.
    camera->set_position(glm::vec3(0.0f, 6.0f, 0.01f));
    camera->look_at(glm::vec3(0.0f));
    const Image& img = frame("omni_light");
    glm::ivec2 under = pixel_of(glm::vec3(-2.0f, 0.0f, 0.0f)), far = pixel_of(glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_GT(luminance(img.get_pixel(under.x, under.y)), 150.0f);
    EXPECT_EQ(luminance(img.get_pixel(far.x, far.y)), 0.0f);
}

TEST_F(RendererPicture, ToneMappingFollowsTheEnvironment) {
    Environment& env = add_environment();
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), unshaded(Color(0.5f, 0.5f, 0.5f)),
             glm::vec3(-0.6f, 0, 0));
    add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), unshaded(Color(1.0f, 1.0f, 1.0f)),
             glm::vec3(0.6f, 0, 0));
    glm::ivec2 mid = pixel_of(glm::vec3(-0.6f, 0, 0)), bright = pixel_of(glm::vec3(0.6f, 0, 0));
    const Image& lin = frame("tonemap_linear");
    // Half of 255 is about 128. No tone mapper has been chosen yet, so this also checks that the
    // default is the linear one.
    EXPECT_NEAR(lin.get_pixel(mid.x, mid.y).x, 128, 2) << "linear keeps colours as written";
    env.set_tone_mapper(Environment::ToneMapper::FILMIC);
    // Overwrites the picture `lin` refers to, so the linear value had to be checked first.
    const Image& film = frame("tonemap_filmic");
    // The direction of the change is left open; the curve must move mid grey by more than 10
    // steps.
    EXPECT_GT(std::abs(int(film.get_pixel(mid.x, mid.y).x) - 128), 10);
    EXPECT_GE(film.get_pixel(bright.x, bright.y).x, 250) << "white stays white";
}

TEST_F(RendererPicture, ObjectsOutsideTheViewCostNoDrawCall) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 0.0f));
    add_mesh(world, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), unshaded(Color(1, 1, 1)), glm::vec3(0, 0, 5));
    add_mesh(world, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), unshaded(Color(1, 1, 1)), glm::vec3(0, 0, -5));
    frame("culling");
    // The camera looks along -z from the origin: the box at z = 5 is behind it and must cost
    // nothing, the one at z = -5 is drawn.
    EXPECT_EQ(renderer().stats().draw_calls, 1);
}

TEST_F(RendererPicture, MultisamplingSmoothsEdgesWhenAsked) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    auto* box =
        add_mesh(world, PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), unshaded(Color(1, 1, 1)), glm::vec3(0.0f));
    // Tilted so that its edges cross the pixel grid; upright edges could fall on pixel borders and
    // leave nothing to smooth.
    box->set_rotation(glm::vec3(0.0f, 0.0f, 0.4f));
    // Values between black and white on a white box over black come from pixels the edge covers in
    // part.
    auto partial = [](glm::u8vec4 p) { return p.x > 20 && p.x < 235; };
    int hard = count_pixels(frame("msaa_off"), partial);
    // Takes effect with the next frame, and SetUp() puts it back to 1 for the following test.
    renderer().set_msaa_samples(4);
    int smooth = count_pixels(frame("msaa_4x"), partial);
    EXPECT_GT(smooth, hard + 50);
}

TEST_F(RendererPicture, CameraFacingQuadsTurnToTheCamera) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    auto m = unshaded(Color(1, 1, 1));
    m->set_billboard(true);
    auto* quad = add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), m, glm::vec3(0.0f));
    // Edge-on without the billboard switch.
    quad->set_rotation(glm::vec3(0.0f, 1.5708f, 0.0f));
    auto lit = [](glm::u8vec4 p) { return p.x > 200; };
    int facing = count_pixels(frame("billboard_quad"), lit);
    EXPECT_GT(facing, 2000);
    // The material is changed in place and the node stays as it is, so the fall in the count comes
    // from the switch alone.
    m->set_billboard(false);
    EXPECT_LT(count_pixels(frame("billboard_quad_off"), lit), 200);
}

TEST_F(RendererPicture, FixedSizeLabelKeepsItsSizeOnScreen) {
    auto* label = world->make_child<Label3D>();
    label->set_text("H");
    label->set_font_size(32);
    label->set_outline_size(0);
    label->set_pixel_size(0.003f);
    label->set_fixed_size(true);
    auto white = [](glm::u8vec4 p) { return p.x > 128; };
    label->set_position(glm::vec3(0.0f, 0.0f, -2.0f));
    int near_count = count_pixels(frame("label_fixed_near"), white);
    // Four times as far from the camera at the origin. An ordinary label would shrink to a quarter
    // in each direction, a sixteenth of the pixels.
    label->set_position(glm::vec3(0.0f, 0.0f, -8.0f));
    int far_count = count_pixels(frame("label_fixed_far"), white);
    EXPECT_GT(near_count, 30);
    // An eighth of the near count plus 4 pixels allows for edges that land differently on the
    // grid.
    EXPECT_NEAR(far_count, near_count, near_count / 8 + 4);
}

TEST_F(RendererPicture, LabelFollowsASheardParentFrame) {
    // A glyph frame as the printed text makes on a curved chest: axes of
    // unequal length, not at right angles.
    auto* frame_node = world->make_child<Node3D>();
    // The second column is the frame's y axis: each unit up also moves 0.6 to the right, and the
    // axis is about 1.17 long.
    frame_node->set_basis(
        glm::mat3(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.6f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    frame_node->set_position(glm::vec3(0.5f, 0.2f, 0.0f));
    auto* label = frame_node->make_child<Label3D>();
    label->set_text("I");
    label->set_font_size(64);
    label->set_outline_size(0);
    label->set_pixel_size(0.01f);
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    const Image& img = frame("label_sheared");
    // The upright stroke leans with the frame's y axis: its top row sits
    // further right than its bottom row.
    int top_y = HEIGHT, bottom_y = -1;
    float top_x = 0.0f, bottom_x = 0.0f;
    for (int y = 0; y < HEIGHT; ++y) {
        int sum = 0, n = 0;
        for (int x = 0; x < WIDTH; ++x)
            if (img.get_pixel(x, y).x > 128) sum += x, ++n;
        if (n == 0) continue;
        // Rows are read downward, so this holds once, at the first lit row, while the bottom is
        // moved on with each lit row after it.
        if (y < top_y) top_y = y, top_x = float(sum) / float(n);
        bottom_y = y, bottom_x = float(sum) / float(n);
    }
    ASSERT_GT(bottom_y, top_y);
    // Pixels moved sideways for each row of height, which is the 0.6 of the sheared axis when the
    // label follows it.
    float lean = (top_x - bottom_x) / float(bottom_y - top_y);
    EXPECT_NEAR(lean, 0.6f, 0.15f);
    glm::vec2 anchor = camera->unproject_position(glm::vec3(0.5f, 0.2f, 0.0f), glm::vec2(WIDTH, HEIGHT));
    // The middle of the leaning stroke must still lie on the parent's origin.
    EXPECT_NEAR((top_x + bottom_x) * 0.5f, anchor.x, 4.0f);
}

TEST_F(RendererPicture, OverlayMaterialIsLaidOverTheMeshOnly) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 3.0f));
    auto* quad = add_mesh(world, PrimitiveMeshes::quad({1.0f, 1.0f}), unshaded(Color(1.0f, 0.0f, 0.0f)),
                          glm::vec3(0.0f));
    auto glow = unshaded(Color(0.0f, 0.0f, 1.0f).with_alpha(0.5f));
    glow->set_transparent(true);
    quad->set_material_overlay(glow);
    const Image& img = frame("overlay");
    glm::ivec2 c = pixel_of(glm::vec3(0.0f)), beside = pixel_of(glm::vec3(1.0f, 0.0f, 0.0f));
    glm::u8vec4 p = img.get_pixel(c.x, c.y);
    // Half of red and half of blue in linear light are stored as about 188 each. Mixing the stored
    // bytes would give about 128 and fail both limits.
    EXPECT_GT(p.x, 150);
    EXPECT_GT(p.z, 150);
    // x = 1 is beyond the quad's edge at 0.5: the overlay must follow the mesh and not fill its
    // surroundings.
    EXPECT_EQ(luminance(img.get_pixel(beside.x, beside.y)), 0.0f);
}

TEST_F(RendererPicture, CameraImageOffsetsMoveTheViewNotTheNode) {
    camera->set_position(glm::vec3(0.0f, 0.0f, 4.0f));
    add_mesh(world, PrimitiveMeshes::box({0.5f, 0.5f, 0.5f}), unshaded(Color(1, 1, 1)), glm::vec3(0.0f));
    camera->set_h_offset(1.0f);
    camera->set_v_offset(0.5f);
    const Image& img = frame("camera_offsets");
    // The mean of the lit pixels gives the box's centre on the picture without relying on the
    // projection that is checked against it.
    glm::vec2 sum(0.0f);
    int n = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (img.get_pixel(x, y).x > 128) sum += glm::vec2(float(x), float(y)), ++n;
    ASSERT_GT(n, 0);
    glm::vec2 drawn = sum / float(n),
              projected = camera->unproject_position(glm::vec3(0.0f), glm::vec2(WIDTH, HEIGHT));
    EXPECT_LT(drawn.x, WIDTH / 2 - 20) << "the view moved right, so the box sits left of centre";
    // Rows count downward, so a view moved up puts the box at a larger y.
    EXPECT_GT(drawn.y, HEIGHT / 2 + 10);
    // unproject_position() has to include the offsets, or markers placed with it would miss what
    // they point at.
    EXPECT_NEAR(drawn.x, projected.x, 2.0f);
    EXPECT_NEAR(drawn.y, projected.y, 2.0f);
    // The offsets shift the picture alone; code that reads the camera's position must not see
    // them.
    EXPECT_EQ(camera->position(), glm::vec3(0.0f, 0.0f, 4.0f));
}

}  // namespace
