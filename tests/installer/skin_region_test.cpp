// The skin's window region and background picture, natively: CreateRegionFromBitmap's runs on
// small bitmaps drawn as text (the key colour's edge cases, the last column, all-white and
// all-opaque bitmaps), the BMP reader, and our own picture: its size, its white field and the
// window's hot areas and controls over opaque parts of it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "installer/skin/skin_picture.h"
#include "installer/skin/window_region.h"
#include "platform/exception.h"

namespace parcelo::skin {
namespace {

// A bitmap from rows of letters: '.' white, 'c' cyan (red 0, green 255, blue 255), 'y' red 255,
// green 255, blue 254, 'k' black, 'r' red.
TPicture Drawn(const std::vector<std::string>& rows) {
    TPicture picture;
    picture.height = static_cast<int>(rows.size());
    picture.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
        for (const char letter : row) {
            switch (letter) {
                case '.':
                    picture.pixels.push_back(Rgb(255, 255, 255));
                    break;
                case 'c':
                    picture.pixels.push_back(Rgb(0, 255, 255));
                    break;
                case 'y':
                    picture.pixels.push_back(Rgb(255, 255, 254));
                    break;
                case 'k':
                    picture.pixels.push_back(Rgb(0, 0, 0));
                    break;
                default:
                    picture.pixels.push_back(Rgb(255, 0, 0));
                    break;
            }
        }
    }
    return picture;
}

TEST(SkinRegionTest, RunsOfOpaquePixelsRowByRow) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<TRegionRect> rects;
    };
    const Case cases[] = {
        {"all white: no rectangle", {"....", "...."}, {}},
        {"cyan is transparent like white", {".cc.", "cccc"}, {}},
        {"blue 254 is opaque", {".y..", "...."}, {{1, 0, 2, 1}}},
        {"all opaque: each row ends one column before the edge",
         {"kkkk", "rrrr", "kkkk"},
         {{0, 0, 3, 1}, {0, 1, 3, 2}, {0, 2, 3, 3}}},
        {"a run reaching the right edge ends before it", {"..kk"}, {{2, 0, 3, 1}}},
        {"a lone opaque pixel in the last column gives nothing", {"...k"}, {}},
        {"several runs in one row",
         {"k.kk.k.", ".kcy..."},
         {{0, 0, 1, 1}, {2, 0, 4, 1}, {5, 0, 6, 1}, {1, 1, 2, 2}, {3, 1, 4, 2}}},
        {"one column: the last column is all there is", {"k", "k"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionRects(Drawn(c.rows), kKeyColor, kTolerance), c.rects);
    }
}

TEST(SkinRegionTest, OpaqueMeansFartherThanTheToleranceFromTheKey) {
    // With the skin's key and tolerance, exactly green and blue at 255 are transparent.
    EXPECT_FALSE(IsOpaque(Rgb(255, 255, 255), kKeyColor, kTolerance));
    EXPECT_FALSE(IsOpaque(Rgb(0, 255, 255), kKeyColor, kTolerance));
    EXPECT_TRUE(IsOpaque(Rgb(255, 254, 255), kKeyColor, kTolerance));
    EXPECT_TRUE(IsOpaque(Rgb(255, 255, 254), kKeyColor, kTolerance));
    // Other keys and tolerances: the plain numeric distance, both ways.
    EXPECT_FALSE(IsOpaque(0x000010, 0x000000, 16));
    EXPECT_TRUE(IsOpaque(0x000011, 0x000000, 16));
    EXPECT_TRUE(IsOpaque(0x000000, 0x000011, 16));
    EXPECT_FALSE(IsOpaque(0x123456, 0x123456, 0));
}

// A BMP file of `bits` (8 with a two-colour palette, or 24) and the given rows of palette
// indexes / colours, stored bottom-up unless `topDown`.
std::string Bmp(int bits, int width, const std::vector<std::vector<uint32_t>>& rows, bool topDown) {
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const int height = static_cast<int>(rows.size());
    const size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    const uint32_t paletteBytes = bits == 8 ? 2 * 4 : 0;
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::string out = "BM";
    put(out, offset + static_cast<uint32_t>(rowBytes * height), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);
    put(out, static_cast<uint32_t>(width), 4);
    put(out, static_cast<uint32_t>(topDown ? -height : height), 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(bits), 2);
    put(out, 0, 4);        // uncompressed
    out.append(12, '\0');  // image size and resolutions: left for the reader to work out
    put(out, bits == 8 ? 2 : 0, 4);
    put(out, 0, 4);
    if (bits == 8) {
        put(out, 0x00FFFFFF, 4);  // index 0: white (blue, green, red, reserved)
        put(out, 0x00FF0000, 4);  // index 1: red
    }
    for (int i = 0; i < height; ++i) {
        const auto& row = rows[static_cast<size_t>(topDown ? i : height - 1 - i)];
        std::string line;
        for (const uint32_t value : row) {
            if (bits == 8) {
                put(line, value, 1);
            } else {  // a COLORREF stored as blue, green, red
                put(line, (value >> 16) & 0xFF, 1);
                put(line, (value >> 8) & 0xFF, 1);
                put(line, value & 0xFF, 1);
            }
        }
        line.resize(rowBytes, '\0');
        out += line;
    }
    return out;
}

TPicture Read(const std::string& bytes) {
    return ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(SkinPictureTest, ReadsEightAndTwentyFourBitFilesBothWaysUp) {
    const uint32_t red = Rgb(255, 0, 0), white = Rgb(255, 255, 255), blue = Rgb(0, 0, 255);
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        const TPicture indexed = Read(Bmp(8, 3, {{1, 0, 0}, {0, 0, 1}}, topDown));
        ASSERT_EQ(indexed.width, 3);
        ASSERT_EQ(indexed.height, 2);
        EXPECT_EQ(indexed.pixels, (std::vector<uint32_t>{red, white, white, white, white, red}));
        const TPicture full = Read(Bmp(24, 3, {{red, blue, white}, {blue, white, red}}, topDown));
        EXPECT_EQ(full.pixels, (std::vector<uint32_t>{red, blue, white, blue, white, red}));
    }
}

TEST(SkinPictureTest, DamagedFilesAndStreamsAreRefused) {
    const std::string good = Bmp(8, 3, {{1, 0, 0}, {0, 0, 1}}, false);
    std::string outsidePalette = good;
    outsidePalette[outsidePalette.size() - 4] = 7;  // a pixel naming a colour the palette lacks
    std::string rle = good;
    rle[30] = 1;  // BI_RLE8
    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // pixels cut short
        good.substr(0, 20),               // header cut short
        "XY" + good.substr(2),            // not a BMP file
        outsidePalette,
        rle,
    };
    for (const std::string& bytes : cases) EXPECT_THROW(Read(bytes), platform::Exception);

    const std::string garbage = "not a zlib stream";
    EXPECT_THROW(UnpackPicture(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()),
                 platform::Exception);
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(good.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(good.data()),
                       static_cast<uLong>(good.size())),
              Z_OK);
    EXPECT_EQ(UnpackPicture(packed.data(), packedSize).width, 3);
    EXPECT_THROW(UnpackPicture(packed.data(), packedSize - 2), platform::Exception);
}

// Our own background picture against the window's layout (client area 648 x 525).
class SkinBackgroundTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        picture_ = new TPicture(SkinBackground());
        inside_ = new std::vector<bool>(picture_->pixels.size(), false);
        for (const TRegionRect& r : RegionRects(*picture_, kKeyColor, kTolerance))
            for (int x = r.left; x < r.right; ++x)
                (*inside_)[static_cast<size_t>(r.top) * picture_->width + x] = true;
    }
    static void TearDownTestSuite() {
        delete picture_;
        delete inside_;
    }
    static bool Inside(int x, int y) {
        return (*inside_)[static_cast<size_t>(y) * picture_->width + x];
    }
    // Every pixel of the area (left, top, width, height) lies inside the region.
    static bool AreaInside(int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (!Inside(x, y)) return false;
        return true;
    }
    static TPicture* picture_;
    static std::vector<bool>* inside_;
};
TPicture* SkinBackgroundTest::picture_ = nullptr;
std::vector<bool>* SkinBackgroundTest::inside_ = nullptr;

TEST_F(SkinBackgroundTest, PictureIsAShapeOnAWhiteField) {
    EXPECT_EQ(picture_->width, 650);
    EXPECT_EQ(picture_->height, 531);
    // The field around the shape is pure white and the region leaves it out.
    for (const auto& [x, y] : {std::pair{0, 0}, {649, 0}, {0, 530}, {649, 530}, {40, 300}}) {
        EXPECT_EQ(picture_->At(x, y), Rgb(255, 255, 255));
        EXPECT_FALSE(Inside(x, y));
    }
    // The shape lies inside the window's client area, so its edges are the window's edges.
    int right = 0, bottom = 0, area = 0;
    for (int y = 0; y < picture_->height; ++y)
        for (int x = 0; x < picture_->width; ++x)
            if (Inside(x, y)) {
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
                ++area;
            }
    EXPECT_LE(right, 648);
    EXPECT_LE(bottom, 525);
    // Irregular: far less than the client area, far more than the controls need.
    EXPECT_GT(area, 648 * 525 / 3);
    EXPECT_LT(area, 648 * 525 * 2 / 3);
}

TEST_F(SkinBackgroundTest, HotAreasAndControlsLieOnTheShape) {
    struct Area {
        const char* name;
        int left, top, width, height;
    };
    const Area areas[] = {
        {"Image2 (close)", 194, 96, 32, 31},
        {"Image3 (close)", 212, 41, 19, 18},
        {"Image4 (close)", 271, 75, 19, 18},
        {"Image5 (close)", 268, 90, 19, 18},
        {"Image6 (site)", 176, 15, 33, 27},
        {"Image7 (site)", 210, 5, 66, 21},
        {"Image8 (site)", 274, 22, 25, 20},
        {"Label1 (name)", 314, 198, 180, 24},
        {"Label3", 309, 221, 110, 14},
        {"Label4 (status)", 282, 406, 180, 14},
        {"Shape1 (folder box)", 259, 422, 204, 22},
        {"Label5 (install)", 322, 454, 70, 14},
    };
    for (const Area& a : areas) EXPECT_TRUE(AreaInside(a.left, a.top, a.width, a.height)) << a.name;
}

}  // namespace
}  // namespace parcelo::skin
