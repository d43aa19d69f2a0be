/*
 * Decodes picture files with stb_image into the engine's image type and makes two textures, the
 * menu icon and a one-row fade computed in code. A failed read comes back as null with a message,
 * which `icon` logs before returning null itself.
 */
#include "src/ui/menu_icon.hpp"

#include <glm/vec4.hpp>

#include "engine/core/log.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/resource/image.hpp"
#include "engine/resource/texture.hpp"

// The image reader is compiled here, private to this file, so that it cannot
// clash with any other copy of the same single-header library.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace tarku {

std::string MenuIcon::icon_path() {
    return engine::FontFiles::asset_path(ICON_FILE);
}

std::shared_ptr<engine::Image> MenuIcon::read_picture(const std::string& path, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds, so each pixel below takes four
    // bytes.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        error = "Não foi possível ler a imagem " + path + ".";
        return nullptr;
    }
    auto image = std::make_shared<engine::Image>(width, height);
    // An image left empty by its constructor is reported as too large. The decoded pixels belong
    // to stb_image and must be freed on this path too.
    if (image->empty()) {
        stbi_image_free(pixels);
        error = "Imagem grande demais: " + path + ".";
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a picture 10 pixels wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
            // Widening to size_t first keeps the product from overflowing int.
            const stbi_uc* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            image->set_pixel(x, y, glm::u8vec4(p[0], p[1], p[2], p[3]));
        }
    stbi_image_free(pixels);
    error.clear();
    return image;
}

std::shared_ptr<engine::Texture> MenuIcon::icon() {
    std::string error;
    auto image = read_picture(icon_path(), error);
    if (!image) {
        engine::log_warn(error);
        return nullptr;
    }
    image->generate_mipmaps();
    return engine::Texture::create(image);
}

std::shared_ptr<engine::Texture> MenuIcon::fade(float r, float g, float b, float left_alpha) {
    auto image = std::make_shared<engine::Image>(FADE_WIDTH, 1);
    for (int x = 0; x < FADE_WIDTH; ++x) {
        // Dividing by FADE_WIDTH - 1 makes the last column reach exactly 0: x = 0 gives
        // `left_alpha`, x = 255 gives 0.
        float a = left_alpha * (1.0f - float(x) / float(FADE_WIDTH - 1));
        // Adding 0.5 rounds to the nearest byte instead of truncating: 0.5 becomes 128, not 127.
        // The inputs must lie in 0 to 1 to fit a byte.
        image->set_pixel(x, 0, glm::u8vec4(uint8_t(r * 255.0f + 0.5f), uint8_t(g * 255.0f + 0.5f),
                                           uint8_t(b * 255.0f + 0.5f), uint8_t(a * 255.0f + 0.5f)));
    }
    return engine::Texture::create(image, engine::Texture::Filter::LINEAR, false);
}

}  // namespace tarku
