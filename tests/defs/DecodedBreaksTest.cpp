#include "defs/TextDecoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace orlix {
namespace {

LineBreakKinds CountOneByOne(const std::wstring& text)
{
    LineBreakKinds k;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            ++k.CrLf;
            ++i;
        } else if (text[i] == L'\r') {
            ++k.Cr;
        } else if (text[i] == L'\n') {
            ++k.Lf;
        }
    }
    return k;
}

// Bytes of one shape: ASCII or UTF-8 with breaks of every kind, a CR LF split anywhere, in UTF-16
// of either order (with or without a mark), 8-bit text, and UTF-8 that turns out 8-bit late, so
// that the decoder starts again.
std::string MakeBytes(std::mt19937& random, unsigned shape)
{
    using namespace std::string_view_literals;
    static constexpr std::string_view kAtoms[] = {"\r\n"sv, "\r"sv, "\n"sv, "\n\r"sv, "\r\r\n"sv, "ab"sv, "x"sv,
                                                  "\xC3\xA9"sv, "\xE2\x82\xAC"sv, "\xF0\x9F\x98\x80"sv};
    std::string text;
    const size_t atoms = random() % 90;
    for (size_t i = 0; i < atoms; ++i) {
        text += kAtoms[random() % (shape == 2 || shape == 3 ? 7 : std::size(kAtoms))];
        if (random() % 3 == 0) text.append(random() % 20, 'y');
    }
    if (shape == 1) return text + "\xE9 caf\xE9\r\n\r";  // lenient UTF-8 fails: 8-bit
    if (shape == 2 || shape == 3) {
        // UTF-16 of the ASCII text.
        std::string wide = random() % 2 ? (shape == 2 ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (const char c : text) wide += shape == 2 ? std::string{c, '\0'} : std::string{'\0', c};
        return wide;
    }
    return text;
}

// The breaks counted as the decoder writes its units, in blocks of every small size and read in
// pieces of any size, are those of the text it gives.
TEST(DecodedBreaks, AreTheDecodedTextsBreaks)
{
    std::mt19937 random(31);
    for (int round = 0; round < 400; ++round) {
        const unsigned shape = static_cast<unsigned>(round % 4);
        const std::string bytes = MakeBytes(random, shape);
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const std::uint32_t forced = shape == 2 && round % 8 == 2 ? 1200u : 0u;
        for (const size_t block : {kMinDecodeBlockBytes, size_t(17), size_t(23), size_t(48), kDecodeBlockBytes}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
            MemoryByteSource source(b, bytes.size(), 1 + random() % 40);
            std::wstring text, name;
            LineBreakKinds breaks{7, 7, 7};
            ASSERT_TRUE(DecodeBlocks(source, bytes.size(), text, name, forced, false, 1252, kDecodeDropLeadingMark,
                                     block, &breaks));
            const LineBreakKinds expected = CountOneByOne(text);
            EXPECT_EQ(breaks.CrLf, expected.CrLf) << name;
            EXPECT_EQ(breaks.Cr, expected.Cr) << name;
            EXPECT_EQ(breaks.Lf, expected.Lf) << name;
        }
    }
}

} // namespace
} // namespace orlix
