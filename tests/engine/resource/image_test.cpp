/*
 * Checks pixel access, mipmap building and PNG saving on images, and the revision counter of a
 * texture that wraps one. Painting an image discards its smaller levels and moves the counter seen
 * through the texture, so generate_mipmaps has to be called again after the last set_pixel. Bad
 * sizes and positions give empty or zero results, while a failed save returns a message.
 */
#include "engine/resource/image.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/resource/texture.hpp"

namespace engine {
namespace {

TEST(Image, PixelAccessOutsideIsHarmless) {
    Image img(4, 3, {1, 2, 3, 4});
    // The huge values would overflow an int once multiplied into a byte offset, so the range must
    // be tested before the offset is worked out.
    const glm::ivec2 outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {1 << 30, 1 << 30}, {-(1 << 30), 2}};
    for (const glm::ivec2& p : outside) {
        img.set_pixel(p.x, p.y, {255, 255, 255, 255});
        EXPECT_EQ(img.get_pixel(p.x, p.y), glm::u8vec4(0));
    }
    // Shows that no outside write wrapped into another row: in a 4 wide image, (4, 0) has the same
    // offset as (0, 1).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.get_pixel(x, y), glm::u8vec4(1, 2, 3, 4));
    img.set_pixel(3, 2, {9, 8, 7, 6});
    EXPECT_EQ(img.get_pixel(3, 2), glm::u8vec4(9, 8, 7, 6));

    // A zero, negative or too long side gives an empty image without levels, not a clamped one.
    for (glm::ivec2 size : {glm::ivec2(0, 5), glm::ivec2(-3, 5), glm::ivec2(5, Image::MAX_SIDE + 1)}) {
        Image none(size.x, size.y);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(none.level_count(), 0);
    }
}

TEST(Image, MipmapsHalveDownToOnePixel) {
    Image img(64, 16, {10, 20, 30, 255});
    img.generate_mipmaps();
    // Each side halves on its own and stops at 1, so the height stays 1 from the fifth level on
    // while the width goes 4, 2, 1.
    const glm::ivec2 want[] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(img.level_count(), 7);
    for (int level = 0; level < 7; ++level) {
        EXPECT_EQ(img.level_size(level), want[level]);
        EXPECT_EQ(img.level_data(level).size(), size_t(want[level].x * want[level].y * 4));
    }
    // Levels outside the chain read as size zero and empty data.
    EXPECT_EQ(img.level_size(7), glm::ivec2(0));
    EXPECT_TRUE(img.level_data(-1).empty());
    EXPECT_EQ(img.level_data(6), (std::vector<uint8_t>{10, 20, 30, 255}));

    Image odd(5, 3);
    odd.generate_mipmaps();
    EXPECT_EQ(odd.level_count(), 3);  // 5x3, 2x1, 1x1
    EXPECT_EQ(odd.level_size(1), glm::ivec2(2, 1));
}

TEST(Image, TransparentTexelsDoNotDarkenTheirNeighbours) {
    // An ink line next to clear texels (the net texture): its colour must
    // survive into the smaller levels, only thinner.
    Image img(2, 2, {0, 0, 0, 0});
    img.set_pixel(0, 0, {200, 100, 50, 255});
    img.generate_mipmaps();
    const std::vector<uint8_t>& one = img.level_data(1);
    ASSERT_EQ(one.size(), 4u);
    // Colour is weighted by alpha, so the one opaque texel decides it alone; a plain average would
    // give 50 for red. Alpha is the plain average, 255 / 4 = 63.75, rounded to 64.
    EXPECT_EQ(glm::u8vec4(one[0], one[1], one[2], one[3]), glm::u8vec4(200, 100, 50, 64));

    // Painting afterwards drops the now stale levels.
    img.set_pixel(1, 1, {1, 1, 1, 255});
    EXPECT_FALSE(img.has_mipmaps());
}

TEST(Image, SavesAReadablePng) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarku-image-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    Image img(8, 4, {255, 0, 0, 255});
    // save_png returns an error text, empty on success.
    ASSERT_EQ(img.save_png(path), "");
    std::ifstream in(path, std::ios::binary);
    unsigned char sig[8] = {};
    in.read(reinterpret_cast<char*>(sig), 8);
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_EQ(std::memcmp(sig, png, 8), 0);

    EXPECT_NE(img.save_png((dir / "no-such-folder" / "shot.png").string()), "");
    // This path was written to a moment ago, so the error must come from the empty image.
    EXPECT_NE(Image().save_png(path), "");
    std::filesystem::remove_all(dir);
}

TEST(Texture, RevisionFollowsTheImage) {
    auto img = std::make_shared<Image>(4, 4);
    auto tex = Texture::create(img, Texture::Filter::NEAREST, true, true);
    uint64_t r = tex->revision();
    // The image is painted directly, without telling the texture, which must still report the
    // change.
    img->set_pixel(1, 1, {1, 2, 3, 4});
    EXPECT_GT(tex->revision(), r);
    r = tex->revision();
    tex->set_image(std::make_shared<Image>(2, 2));  // a fresh image has a low counter of its own
    EXPECT_GT(tex->revision(), r);
    r = tex->revision();
    tex->set_repeat(false);
    EXPECT_GT(tex->revision(), r);
}

}  // namespace
}  // namespace engine
