/*
 * Pins down which requests for a material share one object and which properties that object
 * carries. The tests ask ChibiMaterials twice and compare pointers, then change one argument and
 * expect a different object. The shade comes from the global Court state at the moment of asking,
 * so a test that depends on it picks the gym or the beach first. Outlines take part by identity
 * too: a material points at a shared outline as its next pass, and the tests compare that pointer.
 */
#include "src/player/chibi_materials.hpp"

#include <gtest/gtest.h>

#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_outline.hpp"

namespace tarku {
namespace {

using engine::Color;
using engine::Material;

// All three channels are above zero, so multiplying by a shade below 1 changes each of them and a
// missing shade shows up.
const Color TOP = Color::from_rgb24(0xf2bf1a);

// Materials read the venue's shade when they are asked for.
class ChibiMaterialsTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that ended on the beach does not pass its
    // venue on to the next one.
    void TearDown() override { Court::setup(2, Court::GYM); }
    static void in_gym() { Court::setup(4, Court::GYM); }
    static void on_beach() { Court::setup(2, Court::BEACH); }
};

TEST_F(ChibiMaterialsTest, ColoursEnterKeysAsEightHexDigits) {
    // Alpha comes last in the key. In the second case 0.5 * 255 = 127.5 rounds up to 128, which is
    // 80 in hex.
    EXPECT_EQ(ChibiMaterials::color_key(TOP), "f2bf1aff");
    EXPECT_EQ(ChibiMaterials::color_key(Color(1, 1, 1, 0.5f)), "ffffff80");
}

TEST_F(ChibiMaterialsTest, ToonMaterialIsOneObjectPerColourFlagsAndShade) {
    in_gym();
    auto shaded = ChibiMaterials::toon_material(TOP);
    EXPECT_EQ(ChibiMaterials::toon_material(TOP), shaded);
    // Spelling out the default flags must reach the same cached object as leaving them out.
    EXPECT_EQ(ChibiMaterials::toon_material(TOP, true, false, false), shaded);
    // One difference per entry: blue one step higher (1b for 1a), then each of the three flags
    // flipped on its own.
    std::vector<std::shared_ptr<Material>> others{
        ChibiMaterials::toon_material(Color::from_rgb24(0xf2bf1b)),
        ChibiMaterials::toon_material(TOP, false),
        ChibiMaterials::toon_material(TOP, true, true),
        ChibiMaterials::toon_material(TOP, true, false, true),
    };
    for (const auto& other : others) EXPECT_NE(other, shaded);
    on_beach();
    EXPECT_NE(ChibiMaterials::toon_material(TOP), shaded);
    // Returning to the gym finds the first object again, so the shade is part of the key and a
    // change of venue does not empty the cache.
    in_gym();
    EXPECT_EQ(ChibiMaterials::toon_material(TOP), shaded);
}

TEST_F(ChibiMaterialsTest, GymAndBeachAlbedosDifferByTheShade) {
    in_gym();
    auto gym = ChibiMaterials::toon_material(TOP);
    on_beach();
    auto beach = ChibiMaterials::toon_material(TOP);
    // The gym multiplies the colour by 0.62: red is 242 / 255 = 0.949 and becomes about 0.588. The
    // beach leaves it as it is.
    EXPECT_FLOAT_EQ(gym->albedo().r, TOP.r * 0.62f);
    EXPECT_FLOAT_EQ(gym->albedo().b, TOP.b * 0.62f);
    EXPECT_FLOAT_EQ(beach->albedo().g, TOP.g);
    for (const auto& m : {gym, beach}) {
        EXPECT_EQ(m->kind(), Material::Kind::TOON);
        EXPECT_FALSE(m->specular_enabled());
        EXPECT_FLOAT_EQ(m->roughness(), 1.0f);
        EXPECT_FLOAT_EQ(m->specular(), 0.0f);
        EXPECT_EQ(m->albedo().a, 1.0f);
    }
}

TEST_F(ChibiMaterialsTest, ShadedMaterialsDropTheColoursAlphaAndFlatOnesAreUnshaded) {
    in_gym();
    Color see_through(0.2f, 0.4f, 0.6f, 0.3f);
    EXPECT_EQ(ChibiMaterials::toon_material(see_through)->albedo().a, 1.0f);
    // A shaded colour would be darkened to 0.62 of itself here in the gym. The flat one equals TOP
    // exactly, so no shade is applied to it.
    auto flat = ChibiMaterials::toon_material(TOP, false, true);
    EXPECT_EQ(flat->kind(), Material::Kind::UNSHADED);
    EXPECT_EQ(flat->albedo(), TOP);
    EXPECT_EQ(flat->next_pass(), nullptr);
}

TEST_F(ChibiMaterialsTest, OutlinesAreTheSharedInkShells) {
    auto thick = ChibiMaterials::outline_material();
    auto thin = ChibiMaterials::_outline_thin_material();
    EXPECT_EQ(ChibiMaterials::outline_material(), thick);
    EXPECT_NE(thin, thick);
    EXPECT_FLOAT_EQ(thick->grow(), Feel::OUTLINE_GROW);
    EXPECT_FLOAT_EQ(thin->grow(), 0.005f);
    for (const auto& m : {thick, thin}) {
        EXPECT_EQ(m->kind(), Material::Kind::UNSHADED);
        // With front faces culled, just the far side of the grown shell is drawn. It shows as a
        // rim around the part and does not cover it.
        EXPECT_EQ(m->cull_mode(), Material::CullMode::FRONT);
        EXPECT_EQ(m->albedo(), Feel::INK);
    }
    EXPECT_EQ(ChibiMaterials::toon_material(TOP)->next_pass(), thick);
    EXPECT_EQ(ChibiMaterials::toon_material(TOP, true, false, true)->next_pass(), thin);
    EXPECT_EQ(ChibiMaterials::toon_material(TOP, false)->next_pass(), nullptr);
    // The ball's own include names the same object.
    EXPECT_EQ(chibi_outline_material(), thick);
    // A fresh outline is another object: only the shared ones mark a part as outlined.
    EXPECT_NE(ChibiMaterials::_make_outline(Feel::OUTLINE_GROW), thick);
}

TEST_F(ChibiMaterialsTest, LensesAreCachedTransparentAndTwoSided) {
    auto lens = ChibiMaterials::_lens(TOP, 0.4f);
    EXPECT_EQ(ChibiMaterials::_lens(TOP, 0.4f), lens);
    EXPECT_NE(ChibiMaterials::_lens(TOP, 0.5f), lens);
    // The opacity argument replaces the colour's own alpha, which is 1 in TOP.
    EXPECT_FLOAT_EQ(lens->albedo().a, 0.4f);
    EXPECT_TRUE(lens->transparent());
    EXPECT_EQ(lens->cull_mode(), Material::CullMode::DISABLED);
    EXPECT_EQ(lens->kind(), Material::Kind::UNSHADED);
}

TEST_F(ChibiMaterialsTest, UniqueAndAdditiveMaterials) {
    // Equal arguments still give two objects, so the holder of one can recolour it without
    // touching the other.
    auto a = ChibiMaterials::_unique(TOP, false);
    auto b = ChibiMaterials::_unique(TOP, false);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->transparent());
    EXPECT_TRUE(ChibiMaterials::_unique(TOP.with_alpha(0.5f), true)->transparent());

    Color flame = Color::from_rgb24(0xff3d6e);
    auto shared = ChibiMaterials::_additive(flame, 0.35f, false);
    EXPECT_EQ(ChibiMaterials::_additive(flame, 0.35f, false), shared);
    EXPECT_NE(ChibiMaterials::_additive(flame, 0.35f, true), shared);
    // Both calls have the same arguments and still differ: with the last flag true the result is
    // not shared.
    EXPECT_NE(ChibiMaterials::_additive(flame, 0.35f, true), ChibiMaterials::_additive(flame, 0.35f, true));
    EXPECT_NE(ChibiMaterials::_additive(flame, 0.18f, false), shared);
    EXPECT_EQ(shared->blend_mode(), Material::BlendMode::ADD);
    EXPECT_TRUE(shared->transparent());
    EXPECT_FLOAT_EQ(shared->albedo().a, 0.35f);
    EXPECT_EQ(shared->cull_mode(), Material::CullMode::DISABLED);
}

TEST_F(ChibiMaterialsTest, TexturedMaterialsKeyOnTheTextureObjectFlagsAndShade) {
    in_gym();
    auto image = std::make_shared<engine::Image>(4, 4, glm::u8vec4(200, 100, 50, 255));
    auto tex = engine::Texture::create(image);
    // Same pixels, but in an image and texture of its own. It must not find the entry of tex,
    // since the key follows the object and not its content.
    auto twin = engine::Texture::create(std::make_shared<engine::Image>(*image));
    auto crisp = ChibiMaterials::_tex_material(tex, false, true, false);
    EXPECT_EQ(ChibiMaterials::_tex_material(tex, false, true, false), crisp);
    EXPECT_NE(ChibiMaterials::_tex_material(twin, false, true, false), crisp);
    EXPECT_NE(ChibiMaterials::_tex_material(tex, true, true, false), crisp);
    EXPECT_NE(ChibiMaterials::_tex_material(tex, false, false, false), crisp);
    EXPECT_NE(ChibiMaterials::_tex_material(tex, false, true, true), crisp);
    on_beach();
    auto beach = ChibiMaterials::_tex_material(tex, false, true, false);
    EXPECT_NE(beach, crisp);

    // The texture supplies the colours, so the albedo holds nothing but the shade: white times
    // 0.62 in the gym, plain white on the beach.
    EXPECT_EQ(crisp->albedo(), Color(0.62f, 0.62f, 0.62f, 1.0f));
    EXPECT_EQ(beach->albedo(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(crisp->kind(), Material::Kind::TOON);
    EXPECT_EQ(crisp->next_pass(), ChibiMaterials::outline_material());
    // Stops the test here on null, because the next checks dereference the texture.
    ASSERT_NE(crisp->albedo_texture(), nullptr);
    // The material's texture is a second one over the same image, which is how it can be NEAREST
    // while tex stays LINEAR.
    EXPECT_EQ(crisp->albedo_texture()->image(), image);
    EXPECT_EQ(crisp->albedo_texture()->filter(), engine::Texture::Filter::NEAREST);
    EXPECT_TRUE(crisp->albedo_texture()->mipmaps());
    auto smooth = ChibiMaterials::_tex_material(tex, true, false, true);
    EXPECT_EQ(smooth->albedo_texture()->filter(), engine::Texture::Filter::LINEAR);
    EXPECT_TRUE(smooth->transparent());
    EXPECT_EQ(smooth->next_pass(), nullptr);
    // Asking for crisp texels never changed the painted texture itself.
    EXPECT_EQ(tex->filter(), engine::Texture::Filter::LINEAR);
}

}  // namespace
}  // namespace tarku
