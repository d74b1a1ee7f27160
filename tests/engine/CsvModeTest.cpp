#include "ModeTesting.h"

#include "engine/CsvMode.h"

namespace orlix::test {
namespace {

const LineTokenizer kCsv = TokenizeCsv;

constexpr LineState kSemicolon = LineState(L';') << 24;
constexpr LineState kTab = LineState(L'\t') << 24;
constexpr LineState kQuoted = csv_state::kQuotedBit;

TEST(CsvMode, ColumnsTakeTheirColourModuloTen)
{
    // Column styles in order: K S T N F V G C B U, then again from K.
    ExpectCases(kCsv, {
        {L"a,b,c,d,e,f,g,h,i,j,k,l", 0,
          "KPSPTPNPFPVPGPCPBPUPKPS", 0},
        {L"ab,,cd", 0,
          "KKPPTT", 0},
        {L",", 0,
          "P", 0},
        {L"", 0,
          "", 0},
    });
}

TEST(CsvMode, SeparatorComesFromTheHighByte)
{
    ExpectCases(kCsv, {
        {L"a;b,c;d", kSemicolon,
          "KPSSSPT", kSemicolon},
        {L"a\tb,c", kTab,
          "KPSSS", kTab},
        {L"a|b", LineState(L'|') << 24,
          "KPS", LineState(L'|') << 24},
        // 0 stands for a comma.
        {L"a,b", 0,
          "KPS", 0},
    });
}

TEST(CsvMode, QuotedFieldsHideSeparatorsAndKeepDoubledQuotes)
{
    ExpectCases(kCsv, {
        {L"\"a,b\",c", 0,
          "KKKKKPS", 0},
        {L"\"say \"\"hi\"\"\",x", 0,
          "KKKKKKKKKKKKPS", 0},
        // A doubled quote outside a field toggles twice.
        {L"a\"\"b,c", 0,
          "KKKKPS", 0},
    });
}

TEST(CsvMode, QuotedFieldSpanningLinesCarriesItsColumn)
{
    LineState end = 0;
    const auto letters = RunDocument(kCsv, {L"a,\"open", L"still, open", L"done\",z", L"next,line"},
                                     0, &end);
    EXPECT_EQ(letters[0], "KPSSSSS");
    EXPECT_EQ(letters[1], "SSSSSSSSSSS");
    EXPECT_EQ(letters[2], "SSSSSPT");
    EXPECT_EQ(letters[3], "KKKKPSSSS");
    EXPECT_EQ(end, 0u);

    EXPECT_EQ(RunStyled(kCsv, L"a,\"open", 0).state, kQuoted | 1);
    EXPECT_EQ(RunStyled(kCsv, L"x;\"a;b", kSemicolon).state, kSemicolon | kQuoted | 1);
    // Bits 17-23 are dropped, the separator kept.
    EXPECT_EQ(RunStyled(kCsv, L"x", kSemicolon | 0xFE0000 | kQuoted | 2).state, kSemicolon | kQuoted | 2);
    EXPECT_EQ(RunStyled(kCsv, L"x", kSemicolon | 0xFE0000 | 3).state, kSemicolon);
}

TEST(CsvMode, ColumnPastSixteenBitsStaysInItsFieldAndKeepsTheColour)
{
    // 70,000 separators, then a quoted field that goes on in the next line.
    constexpr int kSeparators = 70'000;
    std::wstring first(kSeparators, L';');
    first += L"\"open";
    const Tokenized styled = RunStyled(kCsv, first, kSemicolon);
    EXPECT_EQ(styled.state & ~csv_state::kColumnMask, kSemicolon | kQuoted);
    EXPECT_EQ(csv_state::ColumnOf(styled.state) % 10, kSeparators % 10u);
    EXPECT_EQ(styled.letters.back(), kStyleLetters[kCsvColumnStyles[kSeparators % 10]]);
    // Fields past the 16-bit column keep the colour of their true column.
    const std::wstring fields = Repeat(L"a;", kSeparators);
    const std::string fieldLetters = RunStyled(kCsv, fields, kSemicolon).letters;
    for (size_t column = 65'520; column < size_t(kSeparators); ++column)
        ASSERT_EQ(fieldLetters[2 * column], kStyleLetters[kCsvColumnStyles[column % 10]]) << column;

    const std::vector<std::wstring> lines = {first, L"more\";x;y", L"a;b"};
    const auto letters = RunDocument(kCsv, lines, kSemicolon);
    const char field = kStyleLetters[kCsvColumnStyles[kSeparators % 10]];
    const char next = kStyleLetters[kCsvColumnStyles[(kSeparators + 1) % 10]];
    const char after = kStyleLetters[kCsvColumnStyles[(kSeparators + 2) % 10]];
    EXPECT_EQ(letters[1], std::string(5, field) + "P" + next + "P" + after);
    EXPECT_EQ(letters[2], "KPS");
}

TEST(CsvMode, ColumnAtTheTopOfItsFieldWrapsCongruently)
{
    // A state at the largest column goes on at the same colour and never spills into the flag.
    const LineState start = kQuoted | 65535;
    const Tokenized styled = RunStyled(kCsv, L"x\",y,\"z", start);
    const char col5 = kStyleLetters[kCsvColumnStyles[5]];
    const char col6 = kStyleLetters[kCsvColumnStyles[6]];
    const char col7 = kStyleLetters[kCsvColumnStyles[7]];
    const std::string expected{col5, col5, 'P', col6, 'P', col7, col7};
    EXPECT_EQ(styled.letters, expected);
    EXPECT_TRUE(csv_state::IsQuoted(styled.state));
    EXPECT_EQ(csv_state::ColumnOf(styled.state) % 10, 7u);
    EXPECT_EQ(csv_state::SeparatorBits(styled.state), 0u);
}

// The state alone, as the state pass asks for it, is the styled run's: doubled and tripled
// quotes in and out of a field, separators inside quotes, other separators, a column at the top
// of its field and one that wraps.
TEST(CsvMode, TheStateAloneIsTheStyledRunsState)
{
    const std::wstring many = std::wstring(70'000, L';') + L"\"open";
    const std::vector<std::pair<std::wstring, LineState>> cases = {
        {L"a,\"b,c\",d", 0},        {L"a,\"b\"\"c,d", 0},       {L"\"\"\",x,\"", 0},
        {L"x\",y,\"z", kQuoted | 3}, {L"x\",y,\"z", kQuoted | 65535}, {L"\"\"", kQuoted},
        {L"a;b,\"c;d", kSemicolon},  {L"a\tb\t\"c", kTab},        {many, kSemicolon},
        {L"", kQuoted | 7},           {L"\"", 0},
    };
    for (const auto& [line, start] : cases) {
        SCOPED_TRACE(line.size() > 40 ? "the long line" : std::string(line.begin(), line.end()));
        EXPECT_EQ(RunStateOnly(kCsv, line, start), RunStyled(kCsv, line, start).state);
    }
}

TEST(CsvMode, HostileLinesAreLinear)
{
    ExpectLinear("brackets", kCsv, [](size_t n) { return std::wstring(n, L'['); });
    ExpectLinear("open tags", kCsv, [](size_t n) { return Repeat(L"<a,", n / 3); });
    ExpectLinear("backtick runs", kCsv, [](size_t n) { return GrowingBacktickRuns(n); });
    ExpectLinear("quotes", kCsv, [](size_t n) { return Repeat(L"\"a,", n / 3); });
    ExpectLinear("separators", kCsv, [](size_t n) { return std::wstring(n, L','); });
}

} // namespace
} // namespace orlix::test
