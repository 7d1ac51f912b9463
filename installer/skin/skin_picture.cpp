/*
 * Turns the packed skin picture into pixels. UnpackPicture checks the zlib header, inflates into a
 * buffer that doubles up to a cap, and compares the Adler-32 value that follows the stream before
 * handing the bytes to ReadBmp. ReadBmp checks the BMP headers, reads the palette of an 8-bit file
 * and copies each row into a top-down COLORREF array. Every inconsistency raises the same
 * exception through Damaged.
 */
#include "installer/skin/skin_picture.h"

#include <algorithm>

#include "archive/codec/inflate_pump.h"
#include "archive/format/byte_cursor.h"
#include "platform/exception.h"

namespace parcelo::skin {
namespace {

// A BMP file larger than this is not one of ours (650 x 531 x 3 is about 1 MB).
constexpr size_t kMaxPictureBytes = 16u << 20;
// The largest width accepted, and the largest height either way up.
constexpr int kMaxSide = 4096;

[[noreturn]] void Damaged() { throw platform::Exception("The skin picture is damaged"); }

// The zlib stream's check value, so that a damaged picture is refused as zlib would refuse it.
uint32_t Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        size_t run = std::min<size_t>(size, 5552);  // no overflow of b before the modulo
        size -= run;
        for (; run > 0; --run) {
            a += *data++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    // The two sums are packed as zlib stores them: b in the high half, a in the low half.
    return b << 16 | a;
}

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
    // A failed read shows in file.Ok(), so one test covers every header field read above.
    if (!file.Ok() || magic != 0x4D42 || infoSize < 40 || planes != 1 || compression != 0 ||
        (bits != 8 && bits != 24) || width <= 0 || width > kMaxSide || signedHeight == 0 ||
        signedHeight < -kMaxSide || signedHeight > kMaxSide)
        Damaged();
    const bool bottomUp = signedHeight > 0;
    // A negative height marks a top-down file, e.g. -531 means 531 rows stored from the top.
    const int height = bottomUp ? signedHeight : -signedHeight;

    std::vector<uint32_t> palette;
    if (bits == 8) {
        // A palette count of 0 means the full 256 entries.
        if (paletteSize == 0) paletteSize = 256;
        if (paletteSize > 256) Damaged();
        ByteReader entries(data, size);
        // The palette follows the 14-byte file header and the info header, whose size comes from
        // the file, so larger header versions are skipped correctly.
        entries.Skip(14 + static_cast<size_t>(infoSize));
        for (uint32_t i = 0; i < paletteSize; ++i) {
            // Each entry is blue, green, red and one unused byte.
            const uint32_t blue = entries.U8(), green = entries.U8(), red = entries.U8();
            entries.U8();
            palette.push_back(Rgb(red, green, blue));
        }
        if (!entries.Ok()) Damaged();
    }

    // Rows are padded to 4 bytes: 650 pixels take 652 bytes at 8 bits, and 1950 become 1952 at 24
    // bits.
    const size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    // Checked without overflow: first the offset, then the rows against what is left after it.
    if (pixelOffset > size || rowBytes * static_cast<size_t>(height) > size - pixelOffset)
        Damaged();
    TPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, output row y comes from stored row height-1-y.
        const int stored = bottomUp ? height - 1 - y : y;
        const uint8_t* row = data + pixelOffset + rowBytes * static_cast<size_t>(stored);
        uint32_t* out = &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                // An index beyond a short palette is refused rather than read.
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

// The header test at the top is the standard one: e.g. 0x78 0x9C gives 30876, which is 996 x 31.
TPicture UnpackPicture(const uint8_t* data, size_t size) {
    // The zlib header: deflate with a window of at most 32 KiB, no preset dictionary, and the
    // two bytes a multiple of 31.
    if (size < 2 || (data[0] & 0x0F) != 8 || data[0] >> 4 > 7 || (data[1] & 0x20) ||
        (data[0] << 8 | data[1]) % 31 != 0)
        Damaged();
    TZAInflatePump pump;
    if (!pump.Begin()) Damaged();
    const uint8_t* input = data + 2;
    size_t inputLeft = size - 2;
    std::vector<uint8_t> bmp(64 * 1024);
    size_t unpacked = 0;
    for (;;) {
        // When the buffer is full it doubles from 64 KiB; filling one of 16 MiB or more is
        // refused.
        if (unpacked == bmp.size()) {
            if (bmp.size() >= kMaxPictureBytes) Damaged();
            bmp.resize(bmp.size() * 2);
        }
        uint8_t* output = bmp.data() + unpacked;
        size_t room = bmp.size() - unpacked;
        const auto status = pump.Pump(input, inputLeft, output, room);
        // Pump lowers room by what it wrote and moves input and inputLeft past what it consumed,
        // so the new total is the buffer's size less the room left.
        unpacked = bmp.size() - room;
        if (status == TZAInflatePump::TStatus::StreamEnd) break;
        // Any status other than progress or stream end counts as damage.
        if (status != TZAInflatePump::TStatus::Progress) Damaged();
    }
    // The four bytes after the deflate data hold the check value, most significant byte first.
    if (inputLeft < 4) Damaged();
    const uint32_t check = uint32_t{input[0]} << 24 | input[1] << 16 | input[2] << 8 | input[3];
    if (Adler32(bmp.data(), unpacked) != check) Damaged();
    return ReadBmp(bmp.data(), unpacked);
}

}  // namespace parcelo::skin
