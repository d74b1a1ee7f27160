// Reading a file and decoding it inside the text's own buffer must give exactly what reading the
// bytes and DecodeText give, and both what the rules written out plainly give.
#include "ChildProcess.h"
#include "CorpusFiles.h"
#include "ReferenceDecoding.h"
#include "TempFolder.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {
namespace {

// The comparisons over many large texts run in a process of their own: they would leave this
// process's heap in a state that the growth checks of later tests measure through.
#define DECODING_SCENARIO(Suite, Name)                                                \
    TEST(Suite, Name)                                                                 \
    {                                                                                 \
        const auto result = test::RunChildTest(#Suite "Child.DISABLED_" #Name, {}); \
        EXPECT_TRUE(result.Passed()) << result.Output;                                \
    }                                                                                 \
    TEST(Suite##Child, DISABLED_##Name)

// Asks Windows for the converted length with MB_ERR_INVALID_CHARS, so any rejected sequence makes
// the call return 0.
bool SystemSaysValidUtf8(const std::string& bytes)
{
    // Zero-length input makes MultiByteToWideChar fail with 0, which would otherwise read as
    // invalid.
    if (bytes.empty()) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0) > 0;
}

// Wraps IsValidUtf8 so both checks take the same std::string and can be compared directly.
bool OwnSaysValidUtf8(const std::string& bytes)
{
    return IsValidUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(IsValidUtf8, AgreesWithTheSystem)
{
    // Hand-picked byte strings, some valid and some not; each must get the same verdict from both
    // checks.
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
        // Each string is 1 to 6 bytes long, built only from the pieces below.
        const int length = 1 + int(random() % 6);
        for (int i = 0; i < length; ++i) bytes += char(pieces[random() % std::size(pieces)]);
        // ASSERT stops at the first disagreement, so 20,000 rounds cannot flood the output.
        ASSERT_EQ(OwnSaysValidUtf8(bytes), SystemSaysValidUtf8(bytes)) << testing::PrintToString(bytes);
    }
}

// The forced and cap values go straight to the decoders. Cases that leave them out get 0 and
// kMaxShownFileBytes.
struct FileCase {
    const char* name;
    std::string bytes;
    std::uint32_t forced = 0;
    std::int64_t cap = kMaxShownFileBytes;
};

TEST(ReadAndDecodeFile, SameAsReadingThenDecoding)
{
    test::TempFolder folder;
    // The strings are built with explicit lengths because they contain NUL bytes; a plain literal
    // would end at the first one.
    std::string utf16le = "\xFF\xFE" + std::string("a\0b\0", 4);
    std::string markless = std::string("a\0b\0c\0", 6);
    std::string longUtf8;
    // Fifteen bytes repeated 5,000 times gives a 75,000-byte file with multibyte characters all
    // the way through.
    for (int i = 0; i < 5000; ++i) longUtf8 += "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\xF0\x9F\x98\x80 ";
    // In cut-in-char the cap of 5 stops two bytes into the three-byte group after abc, and in
    // cut-ascii the cap of 3 keeps abc.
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
        // Case names are ASCII, so copying chars into wchar_t gives the file name directly.
        const std::wstring path = folder.Write(std::wstring(c.name, c.name + strlen(c.name)), c.bytes);
        std::vector<std::uint8_t> bytes;
        bool cutA = false, cutB = false;
        ASSERT_TRUE(ReadFileBytes(path, bytes, c.cap, &cutA)) << c.name;
        // This rebuilds the flags that ReadAndDecodeFile must use itself: it is passed only
        // kDecodeDropLeadingMark and must add kDecodeCutAtCap exactly when the read was cut.
        const unsigned flags = kDecodeDropLeadingMark | (cutA ? kDecodeCutAtCap : 0u);
        std::wstring expectedText, expectedEncoding;
        DecodeText(bytes, expectedText, expectedEncoding, c.forced, true, 1252, flags);
        const test::ReferenceDecoding reference =
            test::ReferenceDecode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  c.forced, true, 1252, flags);
        // DecodeText is first held to the plainly written reference, so the block-reading result
        // below is checked against a known-good text.
        EXPECT_EQ(expectedText, reference.Text) << c.name;
        EXPECT_EQ(expectedEncoding, reference.Encoding) << c.name;

        // Starting from "old" shows that ReadAndDecodeFile replaces the text instead of appending
        // to it.
        std::wstring text = L"old", encoding;
        ASSERT_TRUE(ReadAndDecodeFile(path, c.cap, text, encoding, c.forced, true, 1252, kDecodeDropLeadingMark, &cutB))
            << c.name;
        EXPECT_EQ(text, expectedText) << c.name;
        EXPECT_EQ(encoding, expectedEncoding) << c.name;
        // Both paths must agree on whether the cap cut the file.
        EXPECT_EQ(cutB, cutA) << c.name;
    }
    std::wstring text = L"kept", encoding;
    // For a missing file the call fails and leaves the caller's text as it was.
    EXPECT_FALSE(ReadAndDecodeFile(folder.Path() + L"\\missing", kMaxShownFileBytes, text, encoding, 0, false, 0, 0));
    EXPECT_EQ(text, L"kept");
}

// Repeats piece the given number of times; zero or fewer gives an empty string.
std::string Times(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Prints each UTF-16 unit as four hex digits and a space, so a failed comparison shows exactly
// which code units differ.
std::wstring Hex(const std::wstring& s)
{
    std::wstring out;
    // Eight wide chars hold "XXXX " plus its terminator; on Windows a wchar_t never exceeds FFFF.
    wchar_t buffer[8];
    for (wchar_t c : s) {
        std::swprintf(buffer, 8, L"%04X ", unsigned(c));
        out += buffer;
    }
    return out;
}

// Cases that name no default page decode with 1252.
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
    // e9 and sjis are pieces repeated by several cases below.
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
        // Each flag is tried alone and with no flags, crossed with detection on and off.
        for (const unsigned flags : {0u, unsigned(kDecodeDropLeadingMark), unsigned(kDecodeCutAtCap)}) {
            for (const bool detect : {false, true}) {
                std::wstring expected, expectedName;
                // The whole-buffer decode is the expectation, after it has been checked against
                // the reference.
                DecodeText(bytes, c.bytes.size(), expected, expectedName, c.forced, detect, c.defaultCodePage, flags);
                const test::ReferenceDecoding reference =
                    test::ReferenceDecode(c.bytes, c.forced, detect, c.defaultCodePage, flags);
                ASSERT_EQ(Hex(expected), Hex(reference.Text)) << c.name << ", flags " << flags;
                ASSERT_EQ(expectedName, reference.Encoding) << c.name << ", flags " << flags;
                // Every block size from the minimum to 48 moves each boundary across every byte of
                // these short cases.
                for (std::size_t block = kMinDecodeBlockBytes; block <= 48; ++block) {
                    // Reads of at most 1 byte, at most 5 bytes, or unlimited, so short reads land
                    // everywhere inside a block.
                    for (const std::size_t piece : {std::size_t(1), std::size_t(5), SIZE_MAX}) {
                        MemoryByteSource source(bytes, c.bytes.size(), piece);
                        // The value "stale" makes sure DecodeBlocks replaces its output.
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
    // The fixed seed 11 repeats the same strings on every run.
    std::mt19937 random(11);
    const unsigned char pieces[] = {0x0A, 0x0D, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0xA0, 0xBF, 0xC0, 0xC3,
                                    0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFF, 0x00, 0xBB};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // Lengths run from 0 to 55 bytes, so empty input is also covered.
        const int length = int(random() % 56);
        for (int i = 0; i < length; ++i) bytes += char(pieces[random() % std::size(pieces)]);
        // Every third round puts 0 to 23 ASCII bytes in front, which shifts where block boundaries
        // fall among the random bytes.
        if (round % 3 == 0) bytes = std::string(int(random() % 24), 'x') + bytes;  // boundaries after ASCII
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // Odd rounds set both flags together, and even rounds set none.
        const unsigned flags = round % 2 ? unsigned(kDecodeCutAtCap | kDecodeDropLeadingMark) : 0u;
        std::wstring expected, expectedName;
        DecodeText(b, bytes.size(), expected, expectedName, 0, false, 1252, flags);
        const test::ReferenceDecoding reference = test::ReferenceDecode(bytes, 0, false, 1252, flags);
        ASSERT_EQ(Hex(expected), Hex(reference.Text)) << testing::PrintToString(bytes);
        ASSERT_EQ(expectedName, reference.Encoding) << testing::PrintToString(bytes);
        for (std::size_t block = kMinDecodeBlockBytes; block <= 22; ++block) {
            // The source hands back pieces of 3, so reads seldom line up with block ends.
            MemoryByteSource source(b, bytes.size(), 3);
            std::wstring text, name;
            ASSERT_TRUE(DecodeBlocks(source, bytes.size(), text, name, 0, false, 1252, flags, block));
            ASSERT_EQ(Hex(text), Hex(expected)) << testing::PrintToString(bytes) << ", block " << block;
            ASSERT_EQ(name, expectedName) << testing::PrintToString(bytes) << ", block " << block;
        }
    }
}

// A text of the given size: é (two bytes) up to a third of it, then ASCII, with the fault's bytes
// at the offset and the mark, if any, in front.
std::string TextWithFault(const std::string& mark, const std::string& filler, std::size_t size, std::size_t at,
                          const std::string& fault)
{
    // The mark goes first, so the filler and the fault offset are both counted from the very start
    // of the bytes.
    std::string bytes = mark;
    while (bytes.size() + filler.size() <= size / 3) bytes += filler;
    // Pads the text with 'a' up to exactly size bytes.
    bytes.resize(size, 'a');
    // Puts a newline every 61 bytes through the ASCII part, starting at a third of the size, since
    // bytes.size() is now size.
    for (std::size_t i = bytes.size() / 3; i < bytes.size(); i += 61) bytes[i] = '\n';
    // Overwrites in place, so the length stays size as long as the fault fits before the end.
    bytes.replace(at, fault.size(), fault);
    return bytes;
}

// A lead byte without its continuation bytes just before the end of a default-sized block keeps
// every character after it, in each way a text becomes lenient UTF-8; a code page that the
// system converts without describing it is the same page in blocks as for the whole buffer.
DECODING_SCENARIO(DecodeBlocks, FaultsBeforeABlockEnd)
{
    const struct {
        const char* name;
        std::string mark, filler;
        std::uint32_t forced;
        std::int32_t defaultCodePage;
    } ways[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF", "\xC3\xA9", 0, 1252},
        {"forced UTF-8", "", "\xC3\xA9", 65001, 1252},
        {"mostly UTF-8", "", "\xC3\xA9", 0, 1252},
        {"8-bit text, UTF-8 by default", "", "\xE9", 0, 65001},
    };
    // This is 80 bytes past a 128 KiB block, so the text fills one default block and spills into a
    // short second one.
    constexpr std::size_t kSize = 131152;
    for (const auto& way : ways) {
        // Each lead is followed by X, so it lacks the continuation bytes it announces.
        for (const char* lead : {"\xF0", "\xF4\x8F", "\xE2\x82", "\xC3"}) {
            // The offsets run from 8 bytes before the block end to 1 byte past it, so the fault
            // and its Xcdef straddle the boundary in every position.
            for (std::size_t at = kDecodeBlockBytes - 8; at < kDecodeBlockBytes + 2; ++at) {
                const std::string bytes = TextWithFault(way.mark, way.filler, kSize, at, std::string(lead) + "Xcdef");
                const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
                std::wstring whole, wholeName;
                DecodeText(b, bytes.size(), whole, wholeName, way.forced, false, way.defaultCodePage, 0);
                // The broken lead must become a single U+FFFD with the X after it kept, whether or
                // not the text is cut into blocks.
                ASSERT_NE(whole.find(L"\uFFFDXcdef"), std::wstring::npos) << way.name;
                const test::ReferenceDecoding reference =
                    test::ReferenceDecode(bytes, way.forced, false, way.defaultCodePage, 0);
                ASSERT_EQ(wholeName, reference.Encoding) << way.name;
                ASSERT_TRUE(whole == reference.Text) << way.name << ", at " << at;
                MemoryByteSource source(b, bytes.size());
                std::wstring text, name;
                ASSERT_TRUE(DecodeBlocks(source, bytes.size(), text, name, way.forced, false, way.defaultCodePage, 0));
                ASSERT_EQ(name, wholeName) << way.name;
                // The index of the first differing unit is computed for the failure message only.
                const std::size_t differs = std::mismatch(text.begin(), text.end(), whole.begin(), whole.end()).first -
                                            text.begin();
                ASSERT_EQ(text.size(), whole.size()) << way.name << ", at " << at << ", first difference " << differs;
                ASSERT_TRUE(text == whole) << way.name << ", at " << at << ", first difference " << differs;
            }
        }
    }
    // Each page is tried both as the default and as the forced page, in the smallest, a small and
    // the default block size.
    for (const std::int32_t page : {42, 65010}) {
        const std::string bytes = Times("Gr\xE9" "e caf\xE9 \xC4\xC4 na\xEFve\r\n", 40);
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (const std::uint32_t forced : {0u, std::uint32_t(page)}) {
            std::wstring whole, wholeName;
            DecodeText(b, bytes.size(), whole, wholeName, forced, false, page, 0);
            const test::ReferenceDecoding reference = test::ReferenceDecode(bytes, forced, false, page, 0);
            EXPECT_EQ(wholeName, reference.Encoding) << page << ", forced " << forced;
            EXPECT_EQ(Hex(whole), Hex(reference.Text)) << page << ", forced " << forced;
            for (const std::size_t block : {kMinDecodeBlockBytes, std::size_t(100), kDecodeBlockBytes}) {
                MemoryByteSource source(b, bytes.size());
                std::wstring text, name;
                ASSERT_TRUE(DecodeBlocks(source, bytes.size(), text, name, forced, false, page, 0, block));
                EXPECT_EQ(name, wholeName) << page << ", forced " << forced << ", block " << block;
                EXPECT_EQ(Hex(text), Hex(whole)) << page << ", forced " << forced << ", block " << block;
            }
        }
    }
}

// Bytes in pieces of random sizes up to most (all it has at once for SIZE_MAX), read again from the
// start when asked; it may keep its size to itself, and fail from failAt on.
class TestSource final : public ByteSource {
public:
    TestSource(std::string bytes, std::uint32_t seed, std::size_t most, bool tellsSize, std::size_t failAt = SIZE_MAX)
        : bytes_(std::move(bytes)), random_(seed), most_(most), failAt_(failAt), tellsSize_(tellsSize)
    {
    }
    // Reads stop at failAt_, so the failure begins at exactly that byte. At the end of the bytes
    // got is 0 and the call still succeeds.
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override
    {
        if (at_ >= failAt_) return false;
        // Unless most is SIZE_MAX, each read hands back a random 1 to most bytes.
        const std::size_t piece = most_ == SIZE_MAX ? SIZE_MAX : 1 + random_() % most_;
        got = std::min({count, piece, bytes_.size() - at_, failAt_ - at_});
        std::memcpy(buffer, bytes_.data() + at_, got);
        at_ += got;
        return true;
    }
    // Restart only rewinds; random_ is not reset, so a second pass is read in different piece
    // sizes.
    bool Restart() override
    {
        at_ = 0;
        return true;
    }
    // When the size is kept back, the base class's Limit is reported instead of the byte count.
    std::uint64_t Limit() const override { return tellsSize_ ? bytes_.size() : ByteSource::Limit(); }

private:
    std::string bytes_;
    std::mt19937 random_;
    std::size_t most_, failAt_, at_ = 0;
    bool tellsSize_;
};

// Random texts of every shape the decoder tells apart: ASCII, UTF-8 of every length, broken and
// overlong sequences, marks, UTF-16 with and without a mark, 8-bit and double-byte text.
std::string RandomText(std::mt19937& random, std::size_t size, std::size_t block)
{
    using namespace std::string_view_literals;
    // The sv literals keep embedded NUL bytes, so "a\0"sv is two bytes long where a char pointer
    // would stop at the NUL.
    static constexpr std::string_view kAtoms[] = {
        "int x = 1;\r\n"sv, "abc"sv, "\n"sv, "\xC3\xA9"sv, "\xE2\x82\xAC"sv, "\xF0\x9F\x98\x80"sv, "\xEF\xBF\xBD"sv,
        "\xEF\xBB\xBF"sv, "\xF0"sv, "\xF4\x8F"sv, "\xE2\x82"sv, "\xC3"sv, "\x80"sv, "\xBF\xBF"sv, "\xC0\x80"sv,
        "\xE0\x80\x80"sv, "\xED\xA0\x80"sv, "\xF8\x80\x80\x80\x80"sv, "\xFF"sv, "\xFE"sv, "\xE9"sv, "\xCF\xF0\xE8"sv,
        "\x82\xB1\x82\xF1"sv, "\x81"sv, "\xC4\xC4\xC4"sv, "\0"sv, "a\0"sv, "\0a"sv,
    };
    constexpr std::size_t kFirstFault = 8, kFaults = 14;  // "\xF0" to "\xE9"
    static constexpr std::string_view kStarts[] = {""sv, ""sv, ""sv, "\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\xFE\xFF"sv,
                                                   "a\0b\0"sv, "\0a\0b"sv};
    // Three of the eight starts are empty, so most texts begin with no prefix.
    std::string bytes(kStarts[random() % std::size(kStarts)]);
    // A text of few kinds of atoms is more likely than a random mix: mostly UTF-8, or 8-bit.
    const std::size_t kinds = 4 + random() % (std::size(kAtoms) - 4);
    const std::size_t first = random() % (std::size(kAtoms) - kinds + 1);
    while (bytes.size() < size) {
        bytes += kAtoms[first + random() % kinds];
        // After one atom in four, up to 39 'x' bytes follow.
        if (random() % 4 == 0) bytes.append(random() % 40, 'x');
    }
    // Faults planted just before block ends, where a cut can go wrong.
    for (std::size_t end = block; end + 8 < bytes.size(); end += block) {
        if (random() % 2) continue;
        const std::string_view atom = kAtoms[kFirstFault + random() % kFaults];
        // Replacing atom.size() bytes keeps the length unchanged.
        bytes.replace(end - 1 - random() % 7, atom.size(), atom);
    }
    // Trims any overshoot from the last atom, or from a prefix longer than size, back to exactly
    // size bytes.
    bytes.resize(size);
    return bytes;
}

// Drawing the logarithm uniformly makes small and large sizes equally likely per factor of size.
// The clamp catches exp landing just outside the range.
std::size_t LogUniform(std::mt19937& random, std::size_t low, std::size_t high)
{
    std::uniform_real_distribution<double> exponent(std::log(double(low)), std::log(double(high)));
    return std::clamp(std::size_t(std::exp(exponent(random))), low, high);
}

// Decoding in blocks of 16 bytes to 128 KiB, from pieces of random sizes, with an expected size
// that may be wrong, gives what decoding all the bytes at once gives, and that is the reference's.
DECODING_SCENARIO(DecodeBlocks, RandomTextsInRandomBlocks)
{
    // Each run takes a fresh seed unless ORLIX_DECODE_SEED gives one, and the seed is printed so a
    // failure can be repeated.
    std::uint32_t seed = std::random_device()();
    if (const char* given = std::getenv("ORLIX_DECODE_SEED")) seed = std::uint32_t(std::strtoul(given, nullptr, 10));
    std::printf("DecodeBlocks.RandomTextsInRandomBlocks: seed %u (ORLIX_DECODE_SEED repeats it)\n", seed);
    std::mt19937 random(seed);
    // Four of the eleven entries are 0, so unforced decoding comes up most often.
    const std::uint32_t forcedPages[] = {0, 0, 0, 0, 65001, 1200, 1201, 1252, 932, 437, 42};
    const std::int32_t defaultPages[] = {1252, 1252, 65001, 932, 1251, 42, 1200, 936};
    for (int round = 0; round < 400; ++round) {
        const std::size_t block = LogUniform(random, kMinDecodeBlockBytes, kDecodeBlockBytes);
        // Every eighth round draws the size log-uniformly from 1, so tiny texts come up. The other
        // rounds draw uniformly up to three blocks plus 19 bytes.
        const std::size_t size = round % 8 == 0 ? LogUniform(random, 1, 3 * block + 20) : random() % (3 * block + 20);
        const std::string bytes = RandomText(random, size, block);
        const std::uint32_t forced = forcedPages[random() % std::size(forcedPages)];
        const std::int32_t defaultPage = defaultPages[random() % std::size(defaultPages)];
        const bool detect = random() % 2;
        // random() % 4 gives 0 to 3, every combination of the two lowest flag bits.
        const unsigned flags = random() % 4;
        // Four of the five expected sizes are wrong on purpose (0, half, twice plus 7, one more),
        // so the result must not depend on them.
        const std::size_t expectedSizes[] = {bytes.size(), 0, bytes.size() / 2, bytes.size() * 2 + 7, bytes.size() + 1};
        const std::size_t expected = expectedSizes[random() % std::size(expectedSizes)];
        // One round in three uses tiny reads of 1 to 7 bytes; the rest read up to two blocks at a
        // time.
        const std::size_t piece = random() % 3 == 0 ? 1 + random() % 7 : 1 + random() % (2 * block);
        const bool tellsSize = random() % 2;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ": " << bytes.size()
                                        << " bytes, block " << block << ", piece " << piece << ", expected " << expected
                                        << (tellsSize ? "" : " (size untold)") << ", forced " << forced
                                        << ", default " << defaultPage << ", detect " << detect << ", flags " << flags);
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        std::wstring whole, wholeName;
        DecodeText(b, bytes.size(), whole, wholeName, forced, detect, defaultPage, flags);
        const test::ReferenceDecoding reference = test::ReferenceDecode(bytes, forced, detect, defaultPage, flags);
        ASSERT_EQ(wholeName, reference.Encoding);
        ASSERT_TRUE(whole == reference.Text) << "DecodeText differs from the reference";
        // The source's seed comes from random, so the whole round repeats from the one printed
        // seed.
        TestSource source(bytes, std::uint32_t(random()), piece, tellsSize);
        std::wstring text = L"stale", name;
        ASSERT_TRUE(DecodeBlocks(source, expected, text, name, forced, detect, defaultPage, flags, block));
        ASSERT_EQ(name, wholeName);
        const std::size_t differs =
            std::mismatch(text.begin(), text.end(), whole.begin(), whole.end()).first - text.begin();
        ASSERT_EQ(text.size(), whole.size()) << "first difference at unit " << differs;
        ASSERT_TRUE(text == whole) << "first difference at unit " << differs;
    }
}

// Real files, decoded whole in every way a caller asks and read in blocks as an open reads them
// (also cut at a cap one byte short), give the reference's text and name.
DECODING_SCENARIO(DecodeText, RealFilesAsTheReference)
{
    const std::vector<std::wstring> files = test::CorpusFiles();
    ASSERT_FALSE(files.empty());
    const struct {
        std::uint32_t forced;
        bool detect;
        std::int32_t defaultCodePage;
        unsigned flags;
    } ways[] = {
        {0, true, 0, kDecodeDropLeadingMark},
        {0, true, 1251, kDecodeCutAtCap},
        {65001, false, 0, 0},
        {932, false, 0, 0},
    };
    for (const std::wstring& path : files) {
        SCOPED_TRACE(testing::Message() << std::string(path.begin(), path.end()));
        std::vector<std::uint8_t> bytes;
        // The bytes are read once up to kMaxShownFileBytes and then decoded in memory for each way
        // below.
        ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes));
        const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (const auto& way : ways) {
            std::wstring text, encoding;
            DecodeText(bytes, text, encoding, way.forced, way.detect, way.defaultCodePage, way.flags);
            const test::ReferenceDecoding reference =
                test::ReferenceDecode(view, way.forced, way.detect, way.defaultCodePage, way.flags);
            ASSERT_EQ(encoding, reference.Encoding) << "forced " << way.forced << ", default " << way.defaultCodePage;
            ASSERT_TRUE(text == reference.Text) << "forced " << way.forced << ", default " << way.defaultCodePage;
        }
        // The caps are the full size and one byte short; an empty file gives -1, which is skipped.
        for (const std::int64_t cap : {std::int64_t(bytes.size()), std::int64_t(bytes.size()) - 1}) {
            if (cap < 0) continue;
            std::wstring text, encoding;
            ASSERT_TRUE(ReadAndDecodeFile(path, cap, text, encoding, 0, true, 0, kDecodeDropLeadingMark));
            const bool cut = cap < std::int64_t(bytes.size());
            // The reference decodes only the capped prefix, adding kDecodeCutAtCap exactly when
            // the cap cut the file, as ReadAndDecodeFile must do for itself.
            const test::ReferenceDecoding reference = test::ReferenceDecode(
                view.substr(0, std::size_t(cap)), 0, true, 0, kDecodeDropLeadingMark | (cut ? kDecodeCutAtCap : 0u));
            ASSERT_EQ(encoding, reference.Encoding) << "read in blocks, cap " << cap;
            ASSERT_TRUE(text == reference.Text) << "read in blocks, cap " << cap;
        }
    }
}

// A source that fails part-way fails the decoding, whichever way the bytes are read.
TEST(DecodeBlocks, ReadFailureFails)
{
    // The texts are 120, 100 and 60 bytes, all longer than the 50 at which the source fails, so
    // the failure always comes mid-stream.
    for (const std::string& bytes : {Times("ascii ", 20), Times("caf\xE9 ", 20), Times("\xFF\xFE" "a", 20)}) {
        TestSource source(bytes, 0, SIZE_MAX, true, 50);
        std::wstring text, name;
        // A 16-byte block means several reads succeed before the one that fails.
        EXPECT_FALSE(DecodeBlocks(source, bytes.size(), text, name, 0, true, 1252, 0, 16));
    }
}

} // namespace
} // namespace orlix
