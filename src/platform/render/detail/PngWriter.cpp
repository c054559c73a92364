/*
 * Checks that a pixel buffer fits its stated size, then has stb_image_write, compiled privately
 * into this source, write it out, turning failures into exceptions.
 */
#include "platform/render/detail/PngWriter.h"

#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rs::detail {

void WritePngRGB(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // The casts come before the multiplication, so a large image does not overflow int. A 4x2
    // image needs exactly 24 bytes.
    if (width < 1 || height < 1 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        throw std::runtime_error("PNG '" + path + "': " + std::to_string(rgb.size()) + " bytes do not make a " +
                                 std::to_string(width) + "x" + std::to_string(height) + " RGB image");
    // Rows are tightly packed, so the stride is width * 3.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
        throw std::runtime_error("PNG '" + path + "': cannot write the file");
}

}  // namespace rs::detail
