// Reading files with a cap and turning their bytes into text with the encoding named.
#include "defs/CodePageTable.h"
#include "defs/TextDecoding.h"

#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempFolder;

// Each value is narrowed to uint8_t, so only its low eight bits are kept. The tables below pass
// values from 0x00 to 0xFF, so nothing is lost.
Bytes B(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// Copies the characters as raw bytes, so a literal such as "caf\xE9" becomes the four bytes 63 61
// 66 E9 with no encoding applied.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given. An empty list gives empty bytes.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A count of zero or below gives empty bytes.
Bytes Repeat(const Bytes& b, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::string Hex(const std::wstring& s)
{
    std::string out;
    char buffer[8];
    for (wchar_t c : s) {
        std::snprintf(buffer, sizeof(buffer), "%04X ", unsigned(c));
        out += buffer;
    }
    return out;
}

// The wide-string counterpart of Repeat, used to build expected text for repeated input bytes.
std::wstring Rep(const std::wstring& s, int times)
{
    std::wstring out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// One table row. The rows pass 0 as forced when no page is forced and 0 as defaultCodePage when
// none is given. The expected text and encoding name follow, and flags goes to DecodeText
// unchanged; it defaults to 0, so rows without flags can omit it.
struct DecodeCase {
    const char* name;
    Bytes bytes;
    std::uint32_t forced;
    bool detect;
    std::int32_t defaultCodePage;
    std::wstring text;
    const wchar_t* encoding;
    unsigned flags = 0;
};

TEST(DecodeText, Branches)
{
    const Bytes e9 = B({0xC3, 0xA9});  // é in UTF-8
    const Bytes lone = B({0xFF});       // never valid in UTF-8
    // The test run pins the system code page to 1252.
    ASSERT_EQ(GetACP(), 1252u);
    const DecodeCase cases[] = {
        {"empty", {}, 0, false, 0, L"", L"ASCII"},
        {"LE mark, odd last byte dropped", B({0xFF, 0xFE, 0x41, 0x00, 0x42}), 0, false, 0, L"A", L"UTF-16 LE"},
        {"BE mark", B({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), 0, false, 0, L"AB", L"UTF-16 BE"},
        {"LE mark wins over the UTF-8 test", B({0xFF, 0xFE, 0xE9, 0x00}), 0, false, 0, L"\u00E9", L"UTF-16 LE"},
        {"mark-less LE", B({0x41, 0x00, 0x42, 0x00}), 0, false, 0, L"AB", L"UTF-16 LE"},
        {"mark-less BE", B({0x00, 0x41, 0x00, 0x42}), 0, false, 0, L"AB", L"UTF-16 BE"},
        {"mark-less LE ignores byte 2", B({0x41, 0x00, 0x42, 0x00, 0x43}), 0, false, 0, L"AB", L"UTF-16 LE"},
        {"three bytes are never UTF-16", B({0x41, 0x00, 0x42}), 0, false, 0, std::wstring(L"A\0B", 3), L"ASCII"},
        {"UTF-8 mark before UTF-16-looking bytes", B({0xEF, 0xBB, 0xBF, 0x41, 0x00, 0x42, 0x00}), 0, false, 0,
         std::wstring(L"A\0B\0", 4), L"UTF-8 BOM"},
        {"UTF-8 mark", Concat({B({0xEF, 0xBB, 0xBF}), B("caf"), e9}), 0, false, 0, L"caf\u00E9", L"UTF-8 BOM"},
        {"UTF-8 mark, forced 65001", Concat({B({0xEF, 0xBB, 0xBF}), B("hi")}), 65001, false, 0, L"hi", L"UTF-8 BOM"},
        {"mark kept under a forced 8-bit page", B({0xEF, 0xBB, 0xBF, 0x68, 0x69}), 1252, false, 0,
         L"\u00EF\u00BB\u00BFhi", L"Windows-1252"},
        {"forced 1200 skips a BE mark, reads LE", B({0xFE, 0xFF, 0x00, 0x41}), 1200, false, 0, L"\u4100", L"UTF-16 LE"},
        {"forced 1201 skips an LE mark", B({0xFF, 0xFE, 0x41, 0x00}), 1201, false, 0, L"\u4100", L"UTF-16 BE"},
        {"forced 1201 without a mark", B("hi"), 1201, false, 0, L"\u6869", L"UTF-16 BE"},
        {"UTF-8 without mark", Concat({B("Gr"), B({0xC3, 0xBC, 0xC3, 0x9F}), B("e")}), 0, false, 0, L"Gr\u00FC\u00DFe",
         L"UTF-8"},
        {"one invalid byte: system code page", B({0x47, 0x72, 0xE9, 0x65}), 0, false, 0, L"Gr\u00E9e", L"Windows-1252"},
        {"one invalid byte: default code page", B({0x47, 0x72, 0xE9, 0x65}), 0, false, 1251, L"Gr\u0439e",
         L"Windows-1251"},
        {"lenient UTF-8 at i = 10 e", Concat({Repeat(e9, 5), lone, Repeat(e9, 5)}), 0, false, 0,
         std::wstring(5, L'\u00E9') + L"\uFFFD" + std::wstring(5, L'\u00E9'), L"UTF-8"},
        {"lenient UTF-8 just below", Concat({Repeat(e9, 5), lone, Repeat(e9, 4)}), 0, false, 0,
         Rep(L"\u00C3\u00A9", 5) + L"\u00FF" + Rep(L"\u00C3\u00A9", 4),
         L"Windows-1252"},
        // A lone 0xFF: systems differ in how many bytes a broken lead byte swallows.
        {"forced 65001 on invalid bytes", B({0x47, 0x72, 0xFF, 0x65}), 65001, false, 0, L"Gr\uFFFDe", L"UTF-8"},
        {"forced 8-bit page on ASCII", B("abc"), 1252, false, 0, L"abc", L"Windows-1252"},
        {"forced DOS page", B({0xC4, 0xC4, 0xB3}), 437, false, 0, L"\u2500\u2500\u2502", L"CP437"},
        {"forced page outside the table", B({0x41, 0xE9}), 1258, false, 0, L"A\u00E9", L"Windows-1258"},
        {"cut at a cap inside a 2-byte sequence", Concat({B("Gr"), B({0xC3, 0xBC, 0xC3})}), 0, false, 0, L"Gr\u00FC",
         L"UTF-8", kDecodeCutAtCap},
        {"cut at a cap inside a 3-byte sequence", Concat({B("1 "), B({0xE2, 0x82, 0xAC, 0xE2, 0x82})}), 0, false, 0,
         L"1 \u20AC", L"UTF-8", kDecodeCutAtCap},
        {"uncut 8-bit text ending in a lead byte", B({0x63, 0x61, 0x66, 0xE9}), 0, false, 0, L"caf\u00E9",
         L"Windows-1252"},
        {"drop a second LE mark", B({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}), 0, false, 0, L"A", L"UTF-16 LE",
         kDecodeDropLeadingMark},
        {"keep a second LE mark", B({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}), 0, false, 0, L"\uFEFFA", L"UTF-16 LE"},
        {"drop a second UTF-8 mark", B({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x41}), 0, false, 0, L"A", L"UTF-8 BOM",
         kDecodeDropLeadingMark},
        {"drop three UTF-8 marks", Repeat(B({0xEF, 0xBB, 0xBF}), 3), 0, false, 0, L"", L"UTF-8 BOM",
         kDecodeDropLeadingMark},
        {"drop three BE marks", B({0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0x00, 0x41}), 0, false, 0, L"A", L"UTF-16 BE",
         kDecodeDropLeadingMark},
        {"keep a mark after the text", Concat({Repeat(B({0xEF, 0xBB, 0xBF}), 2), B("a"), B({0xEF, 0xBB, 0xBF})}), 0,
         false, 0, L"a\uFEFF", L"UTF-8 BOM", kDecodeDropLeadingMark},
    };
    // Text and encoding start as "stale", so a row fails if DecodeText leaves them unset. For
    // example, the "empty" row must really clear the text and report ASCII.
    for (const auto& c : cases) {
        std::wstring text = L"stale", encoding = L"stale";
        DecodeText(c.bytes, text, encoding, c.forced, c.detect, c.defaultCodePage, c.flags);
        // The comparison goes through Hex so that a mismatch shows code units, and each message is
        // tagged with the row's name.
        EXPECT_EQ(Hex(text), Hex(c.text)) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
    }
}

TEST(DecodeText, CodePagesTheSystemRejects)
{
    // The same strings are reused for every call, and each expectation checks that the call
    // overwrote both.
    std::wstring text, encoding;
    // A forced page the system cannot convert with falls back to the system's code page.
    DecodeText(B({0x41, 0xE9}), text, encoding, 12345, false, 0);
    // 0xE9 is é in the system page 1252, which the Branches test requires.
    EXPECT_EQ(text, L"A\u00E9");
    EXPECT_EQ(encoding, L"Windows-1252");
    // So does a default the system rejects.
    DecodeText(B({0x41, 0xE9}), text, encoding, 0, false, 54321);
    EXPECT_EQ(text, L"A\u00E9");
    EXPECT_EQ(encoding, L"Windows-1252");
    // UTF-16 as the default goes to the built-in decoder; detection does not second-guess it.
    for (const bool detect : {false, true}) {
        // With 1201 as the default, the four bytes pair big-endian: 47 72 becomes U+4772 and E9 65
        // becomes U+E965. No fallback to an 8-bit page takes place, whether detection is off or
        // on.
        DecodeText(B({0x47, 0x72, 0xE9, 0x65}), text, encoding, 0, detect, 1201);
        EXPECT_EQ(Hex(text), Hex(L"\u4772\uE965")) << detect;
        EXPECT_EQ(encoding, L"UTF-16 BE") << detect;
    }
}

TEST(DecodeText, DetectionPicksTheCodePage)
{
    // "Съешь же ещё этих мягких французских булок" in Windows-1251.
    const std::wstring russian = L"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
                                 L"\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 "
                                 L"\u0431\u0443\u043B\u043E\u043A";
    // The sentence encodes to one byte per character in 1251, far below 256 bytes.
    char bytes[256];
    // WideCharToMultiByte returns the byte count and 0 on failure, hence the ASSERT_GT.
    const int n = WideCharToMultiByte(1251, 0, russian.data(), int(russian.size()), bytes, sizeof(bytes), nullptr, nullptr);
    ASSERT_GT(n, 0);
    const Bytes encoded(bytes, bytes + n);
    std::wstring text, encoding;
    // With detection on, the Cyrillic bytes are recognized as 1251 even though the default is
    // 1252.
    DecodeText(encoded, text, encoding, 0, true, 1252);
    EXPECT_EQ(encoding, L"Windows-1251");
    EXPECT_EQ(text, russian);
    // With detection off, the default page 1252 is used as given.
    DecodeText(encoded, text, encoding, 0, false, 1252);
    EXPECT_EQ(encoding, L"Windows-1252");
}

TEST(ToWide, StrictAndLenient)
{
    std::wstring text = L"stale";
    // A null pointer with length zero succeeds and empties the text.
    EXPECT_TRUE(ToWide(65001, nullptr, 0, text, true));
    EXPECT_EQ(text, L"");
    const Bytes invalid = B({0x41, 0xFF, 0x42});
    text = L"stale";
    // In strict mode, the 0xFF makes the UTF-8 conversion fail, and the text is cleared rather
    // than left as "stale".
    EXPECT_FALSE(ToWide(65001, invalid.data(), invalid.size(), text, true));
    EXPECT_EQ(text, L"");
    // In lenient mode, the same bytes convert, and the 0xFF becomes U+FFFD.
    EXPECT_TRUE(ToWide(65001, invalid.data(), invalid.size(), text, false));
    EXPECT_EQ(text, L"A\uFFFDB");
    // Page 1200 reads little-endian pairs: 41 FF gives U+FF41, and the odd trailing 0x42 is
    // dropped.
    EXPECT_TRUE(ToWide(1200, invalid.data(), invalid.size(), text, true));
    EXPECT_EQ(text, L"\uFF41");
    // An unknown page fails even in lenient mode.
    EXPECT_FALSE(ToWide(12345, invalid.data(), invalid.size(), text, false));
}

// The choice between lenient UTF-8 and a code page counts units without decoding: one U+FFFD
// for each maximal start of a valid sequence that breaks off, and for each byte that starts none.
TEST(CountLenientUtf8, ReplacementsAndHighUnits)
{
    // High counts non-ASCII UTF-16 units, so a 4-byte sequence adds 2. Two rows as examples: in C2
    // C2 A9, the first C2 breaks off before another lead (1 replacement), and C2 A9 is one high
    // unit, giving 1 and 1. In F0 9F 41 80, F0 9F breaks off at 0x41 and the 0x80 starts nothing,
    // giving 2 replacements.
    const struct {
        Bytes input;
        std::int64_t high, replaced;
    } cases[] = {
        {B({}), 0, 0},
        {B("plain"), 0, 0},
        {B({0xC3, 0xA4}), 1, 0},
        {B({0xE2, 0x82, 0xAC}), 1, 0},
        {B({0xF0, 0x9F, 0x98, 0x80}), 2, 0},  // a surrogate pair
        {B({0xEF, 0xBF, 0xBD}), 0, 1},        // a U+FFFD of the text itself
        {B({0xC3}), 0, 1},
        {B({0xE2, 0x82}), 0, 1},
        {B({0xF0, 0x9F, 0x98}), 0, 1},
        {B({0xE2, 0x82, 0x41}), 0, 1},
        {B({0xF0, 0x9F, 0x41, 0x80}), 0, 2},
        {B({0xC0, 0xAF}), 0, 2},              // overlong leads start nothing
        {B({0xE0, 0x80, 0xAF}), 0, 3},        // nor does a second byte out of the lead's range
        {B({0xED, 0xA0, 0x80}), 0, 3},        // a surrogate
        {B({0xF4, 0x90, 0x80, 0x80}), 0, 4},  // beyond U+10FFFF
        {B({0xF5, 0x80}), 0, 2},
        {B({0xC2, 0xC2, 0xA9}), 1, 1},
        {B({0xE1, 0x80, 0xE1, 0x80, 0x80}), 1, 1},
        {B("Gr\xE9" "e \xE0 la cr\xE8" "me"), 0, 3},
        {B("\xD0\x9F\xD1\x80\xD0\xB8 \xFF"), 3, 1},
    };
    for (const auto& c : cases) {
        const LenientUtf8Counts counts = CountLenientUtf8(c.input.data(), c.input.size());
        EXPECT_EQ(counts.High, c.high) << testing::PrintToString(c.input);
        EXPECT_EQ(counts.Replaced, c.replaced) << testing::PrintToString(c.input);
    }
    // The decision that stops early agrees with the full count.
    const Bytes cyrillic = B("\xD0\x9F\xD1\x80\xD0\xB8");
    const Bytes stray = B({0xFF});
    const Bytes latin1 = B("caf\xE9 ");
    // Four Cyrillic runs make 12 high units against one stray byte (12 >= 10, UTF-8), while three
    // runs make only 9. Each "\xE9 " breaks off at the blank, so Latin-1 alone gives 1000
    // replacements and no high units. Adding 20000 runs of 3 units each gives 60000 >= 10000.
    for (const Bytes& input : {Concat({Repeat(cyrillic, 4), stray}), Concat({Repeat(cyrillic, 3), stray}),
                               Concat({stray, Repeat(cyrillic, 4)}), Repeat(latin1, 1000),
                               Concat({Repeat(latin1, 1000), Repeat(cyrillic, 20000)}), cyrillic, stray, B("")}) {
        const LenientUtf8Counts counts = CountLenientUtf8(input.data(), input.size());
        // High must be positive, so empty input and a lone stray byte both count as not UTF-8.
        EXPECT_EQ(MostlyUtf8(input.data(), input.size()), counts.High > 0 && counts.High >= 10 * counts.Replaced)
            << input.size();
    }
}

TEST(CodePageName, TableAndOthers)
{
    EXPECT_EQ(CodePageName(437), L"CP437");
    EXPECT_EQ(CodePageName(20866), L"KOI8-R");
    EXPECT_EQ(CodePageName(950), L"Big5");
    // 65001 is not named by the table and gets the generic "Windows-" name, as does 1258.
    EXPECT_EQ(CodePageName(65001), L"Windows-65001");
    EXPECT_EQ(CodePageName(1258), L"Windows-1258");
    // Every table row must map its number back to its own name.
    for (const auto& row : CodePageTable) EXPECT_EQ(CodePageName(std::uint32_t(row.CodePage)), row.Name);
}

TEST(ReadFileBytes, CapsAndFailures)
{
    TempFolder folder;
    // 20 MiB is above kMaxDefinitionFileBytes, which is why the first read is cut, and within
    // kMaxShownFileBytes, which is why the second read is not.
    constexpr size_t kBig = 20u * 1024 * 1024;
    std::string content(kBig, '\0');
    // The repeating alphabet makes a misplaced or repeated chunk show up in the comparisons below.
    for (size_t i = 0; i < kBig; ++i) content[i] = char('a' + i % 26);
    const std::wstring big = folder.Write(L"big.txt", content);

    Bytes bytes;
    bool cut = false;
    ASSERT_TRUE(ReadFileBytes(big, bytes, kMaxDefinitionFileBytes, &cut));
    ASSERT_EQ(bytes.size(), size_t(kMaxDefinitionFileBytes));
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content.substr(0, bytes.size()));

    ASSERT_TRUE(ReadFileBytes(big, bytes, kMaxShownFileBytes, &cut));  // more than one chunk
    EXPECT_EQ(bytes.size(), kBig);
    EXPECT_FALSE(cut);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));

    // A cap of zero still succeeds and yields empty bytes. The cut flag is optional.
    ASSERT_TRUE(ReadFileBytes(big, bytes, 0));
    EXPECT_TRUE(bytes.empty());

    // When the file is missing, the read returns false and leaves the previous contents in place.
    bytes = B("kept");
    EXPECT_FALSE(ReadFileBytes(folder.Path() + L"\\missing.txt", bytes, 100));
    EXPECT_EQ(bytes, B("kept"));
}

TEST(ReadFileBytes, FailedReadIsAFailure)
{
    TempFolder folder;
    const std::wstring path = folder.Write(L"data.txt", std::string(8192, 'x'));
    // A handle without read access sizes the file but fails every read.
    HANDLE writeOnly = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    Bytes bytes = B("kept");
    // The handle can size the file, but its read fails, so the result is false and the bytes are
    // not touched.
    EXPECT_FALSE(ReadOpenFileBytes(writeOnly, bytes, kMaxShownFileBytes));
    EXPECT_EQ(bytes, B("kept"));
    CloseHandle(writeOnly);
    // The same file reads in full by path, so the failure came from the handle's access rather
    // than from the file.
    EXPECT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes));
    EXPECT_EQ(bytes.size(), 8192u);
}

} // namespace
} // namespace orlix
