// Reading a file and decoding it inside the text's own buffer must give exactly what reading the
// bytes and DecodeText give.
#include "TempFolder.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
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

std::string Times(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::wstring Hex(const std::wstring& s)
{
    std::wstring out;
    wchar_t buffer[8];
    for (wchar_t c : s) {
        std::swprintf(buffer, 8, L"%04X ", unsigned(c));
        out += buffer;
    }
    return out;
}

struct BlockCase {
    const char* name;
    std::string bytes;
    std::uint32_t forced = 0;
    std::int32_t defaultCodePage = 1252;
};

// Whatever block a boundary falls in, and however short the source's reads, decoding in blocks
// gives the text and the name that DecodeText gives for all the bytes at once.
TEST(DecodeBlocks, BoundariesChangeNothing)
{
    const std::string e9 = "\xC3\xA9";
    const std::string sjis = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x40\x90\xA2\x8A\x45";  // konnichiwa sekai
    const BlockCase cases[] = {
        {"empty", ""},
        {"one byte", "a"},
        {"three bytes, not UTF-16", std::string("A\0B", 3)},
        {"ASCII with CRLF", Times("int x;\r\n", 9)},
        {"UTF-8 of every length", Times("a\xC3\xA4" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "\r\n", 6)},
        {"UTF-8 surrogate pairs back to back", Times("\xF0\x9F\x98\x80", 12)},
        {"UTF-8 marks", Times("\xEF\xBB\xBF", 4) + "x\xEF\xBB\xBFy" + e9},
        {"UTF-8 mark, invalid after it", "\xEF\xBB\xBF" + Times("ab\xC3(x", 5)},
        {"UTF-16 LE, marks, pairs, CRLF",
         "\xFF\xFE\xFF\xFE\xFF\xFE" + Times(std::string("\x3D\xD8\x00\xDE" "A\0\r\0\n\0", 10), 4) + "\x41"},
        {"UTF-16 BE without a mark", Times(std::string("\0a\0\r\0\n\xD8\x3D\xDE\x00", 10), 4)},
        {"UTF-16 LE without a mark", Times(std::string("a\0\r\0\n\0", 6), 5)},
        {"mostly UTF-8, a stray byte", Times(e9, 30) + "\xFF" + Times(e9, 30)},
        {"mostly UTF-8, stray bytes at the end", Times(e9, 40) + "\xE2\x82"},
        {"8-bit text", Times("caf\xE9 na\xEFve\r\n", 8)},
        {"8-bit text after much UTF-8", Times(e9, 25) + Times("\xE9\xE8", 10)},
        {"Cyrillic in 1251", Times("\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0 ", 12)},
        {"Shift-JIS", Times(sjis, 8)},
        {"Shift-JIS by default", Times(sjis + "a", 8), 0, 932},
        {"stray continuations", Times("\x80\x80\x80\x80\x80\x80\x80\x80\x80" "a", 4) + Times(e9, 100)},
        {"old long forms", Times("\xF8\x80\x80\x80\x80" "\xFC\x80\x80\x80\x80\x80" "b", 4) + Times(e9, 200)},
        {"overlongs and surrogates", Times("\xC0\x80\xE0\x80\x80\xED\xA0\x80\xF4\x90\x80\x80 ", 4)},
        {"forced UTF-8 on invalid bytes", Times("Gr\xFF" "e\xE2\x82", 7), 65001},
        {"forced UTF-16 LE over a BE mark", "\xFE\xFF" + Times(std::string("a\0", 2), 9), 1200},
        {"forced UTF-16 BE", Times(std::string("\0a", 2), 9) + "z", 1201},
        {"forced 8-bit page", Times("\xEF\xBB\xBF\xC4\xC4", 5), 437},
        {"forced double-byte page", Times(sjis, 5), 932},
        {"UTF-16 default", Times("\xE9\xE8x", 9), 0, 1200},
        {"UTF-8 default", Times("\xE9\xE8x", 9), 0, 65001},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        for (const unsigned flags : {0u, unsigned(kDecodeDropLeadingMark), unsigned(kDecodeCutAtCap)}) {
            for (const bool detect : {false, true}) {
                std::wstring expected, expectedName;
                DecodeText(bytes, c.bytes.size(), expected, expectedName, c.forced, detect, c.defaultCodePage, flags);
                for (std::size_t block = kMinDecodeBlockBytes; block <= 48; ++block) {
                    for (const std::size_t piece : {std::size_t(1), std::size_t(5), SIZE_MAX}) {
                        MemoryByteSource source(bytes, c.bytes.size(), piece);
                        std::wstring text = L"stale", name;
                        ASSERT_TRUE(DecodeBlocks(source, c.bytes.size(), text, name, c.forced, detect,
                                                 c.defaultCodePage, flags, block));
                        ASSERT_EQ(Hex(text), Hex(expected))
                            << c.name << ", block " << block << ", piece " << piece << ", flags " << flags;
                        ASSERT_EQ(name, expectedName) << c.name << ", block " << block;
                    }
                }
            }
        }
    }
}

// Short random byte strings of UTF-8 shapes, in blocks of every small size.
TEST(DecodeBlocks, RandomBytesAsDecodeText)
{
    std::mt19937 random(11);
    const unsigned char pieces[] = {0x0A, 0x0D, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0xA0, 0xBF, 0xC0, 0xC3,
                                    0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFF, 0x00, 0xBB};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int length = int(random() % 56);
        for (int i = 0; i < length; ++i) bytes += char(pieces[random() % std::size(pieces)]);
        if (round % 3 == 0) bytes = std::string(int(random() % 24), 'x') + bytes;  // boundaries after ASCII
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const unsigned flags = round % 2 ? unsigned(kDecodeCutAtCap | kDecodeDropLeadingMark) : 0u;
        std::wstring expected, expectedName;
        DecodeText(b, bytes.size(), expected, expectedName, 0, false, 1252, flags);
        for (std::size_t block = kMinDecodeBlockBytes; block <= 22; ++block) {
            MemoryByteSource source(b, bytes.size(), 3);
            std::wstring text, name;
            ASSERT_TRUE(DecodeBlocks(source, bytes.size(), text, name, 0, false, 1252, flags, block));
            ASSERT_EQ(Hex(text), Hex(expected)) << testing::PrintToString(bytes) << ", block " << block;
            ASSERT_EQ(name, expectedName) << testing::PrintToString(bytes) << ", block " << block;
        }
    }
}

// A source that fails part-way fails the decoding, whichever way the bytes are read.
class FailingSource final : public ByteSource {
public:
    explicit FailingSource(std::string bytes, std::size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override
    {
        if (at_ >= failAt_) return false;
        got = std::min({count, bytes_.size() - at_, failAt_ - at_});
        std::memcpy(buffer, bytes_.data() + at_, got);
        at_ += got;
        return true;
    }
    bool Restart() override
    {
        at_ = 0;
        return true;
    }

private:
    std::string bytes_;
    std::size_t failAt_, at_ = 0;
};

TEST(DecodeBlocks, ReadFailureFails)
{
    for (const std::string& bytes : {Times("ascii ", 20), Times("caf\xE9 ", 20), Times("\xFF\xFE" "a", 20)}) {
        FailingSource source(bytes, 50);
        std::wstring text, name;
        EXPECT_FALSE(DecodeBlocks(source, bytes.size(), text, name, 0, true, 1252, 0, 16));
    }
}

} // namespace
} // namespace orlix
