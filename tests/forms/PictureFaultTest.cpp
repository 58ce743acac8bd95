// Picture files that lie about their sizes: each is refused as an invalid picture, never read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "FormsFixture.h"
#include "forms/Picture.h"
#include "runtime/Error.h"

namespace forms::test {
namespace {

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A 1 x 1 bitmap of the given depth, with its header fields and `extra` bytes after the 54-byte headers.
std::vector<unsigned char> Bitmap(uint16_t bits, size_t extra) {
    std::vector<unsigned char> b(54 + extra, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);  // pixels
    Put32(b, 14, 40);  // header size
    Put32(b, 18, 1);   // width
    Put32(b, 22, 1);   // height
    b[26] = 1;         // planes
    b[28] = static_cast<unsigned char>(bits);
    return b;
}

class PictureFaultTest : public FormsTest {
protected:
    int Load(const std::vector<unsigned char>& bytes) {
        const auto file = home_.path() / "picture.bmp";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        try {
            LoadPicture(file);
        } catch (const vb::Error& e) {
            EXPECT_NE(e.Description().find(file.string()), std::string::npos) << e.Description();
            return e.Number();
        }
        return 0;
    }
};

TEST_F(PictureFaultTest, BitmapsWhoseSizesOverflowOrOverrunAreRefused) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    {
        // 62 bytes: an 8-bit palette of 2^30 colours, whose byte count wraps to 0 in 32 bits.
        auto b = Bitmap(8, 8);
        Put32(b, 46, 0x40000000u);
        cases.push_back({"huge colour count", b});
    }
    {
        auto b = Bitmap(8, 8);
        Put32(b, 14, 0xFFFFFFF5u);  // 14 + header size wraps to 3
        cases.push_back({"header size wrapping", b});
    }
    {
        auto b = Bitmap(24, 4);
        Put32(b, 10, 0xFFFFFFFFu);
        cases.push_back({"pixels far past the end", b});
    }
    {
        auto b = Bitmap(24, 4);
        Put32(b, 22, 0x80000000u);
        cases.push_back({"height of the most negative number", b});
    }
    {
        auto b = Bitmap(32, 2);
        cases.push_back({"pixels cut short", b});
    }
    {
        auto b = Bitmap(8, 4 * 255);  // a palette one entry short of 256
        Put32(b, 10, 54 + 4 * 255);
        cases.push_back({"palette cut short", b});
    }
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), 481) << c.what;
}

TEST_F(PictureFaultTest, ColoursPastWhatTheDepthIndexesAreIgnored) {
    // A 1-bit bitmap declaring 2^30 colours: two are read, the pixel (index 1) is the second.
    auto b = Bitmap(1, 8 + 4);
    Put32(b, 46, 0x40000000u);
    Put32(b, 10, 62);
    b[58] = 10, b[59] = 20, b[60] = 30;  // entry 1, stored blue, green, red
    b[62] = 0x80;
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(LoadPicture(home_.path() / "picture.bmp").Image().GetPixel(0, 0), win32::RGB(30, 20, 10));
}

TEST_F(PictureFaultTest, PngFilesThatAreCutOrClaimTooMuchAreRefused) {
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> cut(signature, signature + 8);
    cut.insert(cut.end(), {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0x7F, 0xFF});
    EXPECT_EQ(Load(cut), 481);
    // A well-formed header of 2^30 x 2^30 pixels and nothing else.
    std::vector<unsigned char> huge(signature, signature + 8);
    const unsigned char ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0x40, 0, 0, 0, 0x40, 0, 0, 0, 8, 2, 0, 0, 0};
    huge.insert(huge.end(), std::begin(ihdr), std::end(ihdr));
    huge.insert(huge.end(), {0x32, 0x8A, 0x9D, 0xBF});  // any CRC: refused before or after checking it
    EXPECT_EQ(Load(huge), 481);
}

}  // namespace
}  // namespace forms::test
