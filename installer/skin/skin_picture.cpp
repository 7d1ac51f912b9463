#include "installer/skin/skin_picture.h"

#include <zlib.h>

#include "archive/format/byte_cursor.h"
#include "platform/exception.h"

namespace parcelo::skin {
namespace {

// A BMP file larger than this is not one of ours (650 x 531 x 3 is about 1 MB).
constexpr size_t kMaxPictureBytes = 16u << 20;
constexpr int kMaxSide = 4096;

[[noreturn]] void Damaged() { throw platform::Exception("The skin picture is damaged"); }

}  // namespace

TPicture ReadBmp(const uint8_t* data, size_t size) {
    ByteReader file(data, size);
    // BITMAPFILEHEADER
    const uint16_t magic = file.U16();
    file.Skip(8);  // file size and two reserved words
    const uint32_t pixelOffset = file.U32();
    // BITMAPINFOHEADER (or a larger version of it)
    const uint32_t infoSize = file.U32();
    const int32_t width = static_cast<int32_t>(file.U32());
    const int32_t signedHeight = static_cast<int32_t>(file.U32());
    const uint16_t planes = file.U16();
    const uint16_t bits = file.U16();
    const uint32_t compression = file.U32();
    file.Skip(12);  // image size and resolution
    uint32_t paletteSize = file.U32();
    if (!file.Ok() || magic != 0x4D42 || infoSize < 40 || planes != 1 || compression != 0 ||
        (bits != 8 && bits != 24) || width <= 0 || width > kMaxSide || signedHeight == 0 ||
        signedHeight < -kMaxSide || signedHeight > kMaxSide)
        Damaged();
    const bool bottomUp = signedHeight > 0;
    const int height = bottomUp ? signedHeight : -signedHeight;

    std::vector<uint32_t> palette;
    if (bits == 8) {
        if (paletteSize == 0) paletteSize = 256;
        if (paletteSize > 256) Damaged();
        ByteReader entries(data, size);
        entries.Skip(14 + static_cast<size_t>(infoSize));
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint32_t blue = entries.U8(), green = entries.U8(), red = entries.U8();
            entries.U8();
            palette.push_back(Rgb(red, green, blue));
        }
        if (!entries.Ok()) Damaged();
    }

    const size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    if (pixelOffset > size || rowBytes * static_cast<size_t>(height) > size - pixelOffset)
        Damaged();
    TPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int stored = bottomUp ? height - 1 - y : y;
        const uint8_t* row = data + pixelOffset + rowBytes * static_cast<size_t>(stored);
        uint32_t* out = &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                if (row[x] >= palette.size()) Damaged();
                out[x] = palette[row[x]];
            } else {
                const uint8_t* p = row + 3 * x;
                out[x] = Rgb(p[2], p[1], p[0]);
            }
        }
    }
    return picture;
}

TPicture UnpackPicture(const uint8_t* data, size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) Damaged();
    std::vector<uint8_t> bmp(64 * 1024);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == bmp.size()) {
            if (bmp.size() >= kMaxPictureBytes) break;
            bmp.resize(bmp.size() * 2);
        }
        stream.next_out = bmp.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(bmp.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t unpacked = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) Damaged();
    return ReadBmp(bmp.data(), unpacked);
}

}  // namespace parcelo::skin
