// The skin's background picture as plain pixels: our own picture ships inside the program as a
// zlib-packed BMP file (8-bit palette, about 9 KB instead of 1 MB of 24-bit pixels), unpacked
// once at start-up. Portable, so the region built from it is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parcelo::skin {

// Pixels as Windows COLORREF values (0x00BBGGRR), row by row from the top.
struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The COLORREF of red, green and blue parts.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

// Reads an uncompressed BMP file of 8 bits (with palette) or 24 bits a pixel, bottom-up or
// top-down. Raises platform::Exception when the bytes are not such a file.
TPicture ReadBmp(const uint8_t* data, size_t size);

// Unpacks a zlib stream holding a BMP file and reads it (ReadBmp). Raises platform::Exception
// when the stream is damaged or does not hold such a file.
TPicture UnpackPicture(const uint8_t* data, size_t size);

// The skin's own background picture, 650 x 531: an irregular shape on a white field.
TPicture SkinBackground();

}  // namespace parcelo::skin
