// Reading a file and decoding it inside the text's own buffer must give exactly what reading the
// bytes and DecodeText give.
#include "TempFolder.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orlix {
namespace {

bool SystemSaysValidUtf8(const std::string& bytes)
{
    if (bytes.empty()) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0) > 0;
}

bool OwnSaysValidUtf8(const std::string& bytes)
{
    return IsValidUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(IsValidUtf8, AgreesWithTheSystem)
{
    const char* cases[] = {
        "", "plain", "\xC3\xA4", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF",
        "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC3\x28",
        "\xE2\x28\xA1", "\xFE", "\xFF", "a\xC3\xA4\xF0\x9F\x98\x80z",
    };
    for (const char* c : cases) {
        const std::string bytes = c;
        EXPECT_EQ(OwnSaysValidUtf8(bytes), SystemSaysValidUtf8(bytes)) << testing::PrintToString(bytes);
    }
    // Random byte strings biased toward UTF-8 shapes.
    std::mt19937 random(7);
    const unsigned char pieces[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                    0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int length = 1 + int(random() % 6);
        for (int i = 0; i < length; ++i) bytes += char(pieces[random() % std::size(pieces)]);
        ASSERT_EQ(OwnSaysValidUtf8(bytes), SystemSaysValidUtf8(bytes)) << testing::PrintToString(bytes);
    }
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::uint32_t forced = 0;
    std::int64_t cap = kMaxShownFileBytes;
};

TEST(ReadAndDecodeFile, SameAsReadingThenDecoding)
{
    test::TempFolder folder;
    std::string utf16le = "\xFF\xFE" + std::string("a\0b\0", 4);
    std::string markless = std::string("a\0b\0c\0", 6);
    std::string longUtf8;
    for (int i = 0; i < 5000; ++i) longUtf8 += "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\xF0\x9F\x98\x80 ";
    const FileCase cases[] = {
        {"empty", ""},
        {"ascii", "int main() { return 0; }\r\n"},
        {"ascii-nul", std::string("a\0bcdef", 7)},
        {"utf8", "Gr\xC3\xBC\xC3\x9F Gott \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"utf8-long", longUtf8},
        {"utf8-bom", "\xEF\xBB\xBFhello \xC3\xA4"},
        {"utf8-double-bom", "\xEF\xBB\xBF\xEF\xBB\xBFx"},
        {"utf8-bom-invalid", "\xEF\xBB\xBF\xC3(x"},
        {"utf16le", utf16le},
        {"utf16be", "\xFE\xFF" + std::string("\0a\0b", 4)},
        {"markless", markless},
        {"cp1252", "caf\xE9 na\xEFve"},
        {"mostly-utf8", std::string(200, 'x') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xFF"},
        {"cut-in-char", "abc\xE2\x82\xAC\xE2\x82\xAC", 0, 5},
        {"cut-ascii", "abcdefgh", 0, 3},
        {"forced-1252", "\xC3\xA4", 1252},
        {"forced-utf8", "\xC3\xA4", 65001},
        {"forced-1200", std::string("a\0", 2), 1200},
        {"surrogate", "\xED\xA0\x80z"},
    };
    for (const auto& c : cases) {
        const std::wstring path = folder.Write(std::wstring(c.name, c.name + strlen(c.name)), c.bytes);
        std::vector<std::uint8_t> bytes;
        bool cutA = false, cutB = false;
        ASSERT_TRUE(ReadFileBytes(path, bytes, c.cap, &cutA)) << c.name;
        const unsigned flags = kDecodeDropLeadingMark | (cutA ? kDecodeCutAtCap : 0u);
        std::wstring expectedText, expectedEncoding;
        DecodeText(bytes, expectedText, expectedEncoding, c.forced, true, 1252, flags);

        std::wstring text = L"old", encoding;
        ASSERT_TRUE(ReadAndDecodeFile(path, c.cap, text, encoding, c.forced, true, 1252, kDecodeDropLeadingMark, &cutB))
            << c.name;
        EXPECT_EQ(text, expectedText) << c.name;
        EXPECT_EQ(encoding, expectedEncoding) << c.name;
        EXPECT_EQ(cutB, cutA) << c.name;
    }
    std::wstring text = L"kept", encoding;
    EXPECT_FALSE(ReadAndDecodeFile(folder.Path() + L"\\missing", kMaxShownFileBytes, text, encoding, 0, false, 0, 0));
    EXPECT_EQ(text, L"kept");
}

} // namespace
} // namespace orlix
