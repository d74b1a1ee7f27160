#include "defs/Lang.h"
#include "engine/Document.h"
#include "engine/GlyphWidthCache.h"
#include "engine/LineIndex.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace orlix {
namespace {

// What reading a text one character at a time gives: the line starts, every line's width, the
// widest, the font flag and the breaks by kind.
struct ReferenceIndex {
    std::vector<std::uint32_t> Starts{0};
    std::vector<std::int64_t> Widths;
    std::int64_t Widest = 0;
    bool Wide = false;
    LineBreakKinds Breaks;
};

ReferenceIndex ReadOneByOne(const std::wstring& text, int tab)
{
    ReferenceIndex r;
    std::int64_t w = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || c == L'\r') {
            r.Widths.push_back(w);
            w = 0;
            if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') {
                ++i;
                ++r.Breaks.CrLf;
            } else {
                ++(c == L'\r' ? r.Breaks.Cr : r.Breaks.Lf);
            }
            r.Starts.push_back(static_cast<std::uint32_t>(i + 1));
            continue;
        }
        w = NextColumn(text.c_str(), i, n, w, tab);
        r.Wide = r.Wide || static_cast<std::uint16_t>(c) >= 0x300;
    }
    r.Widths.push_back(w);
    for (const std::int64_t width : r.Widths) r.Widest = std::max(r.Widest, width);
    return r;
}

// Texts made to reach every way through the index: long runs of one-cell characters with only LF
// or only CR LF breaks, many short lines to a chunk, lines of every length around the sizes the
// text is read in, breaks and pairs split at those sizes, tabs at every column, other controls,
// combining, wide and surrogate characters, with and without a break at the end.
class TextMaker {
public:
    // Long texts instead (longTexts): several of the others in one, up to five times the 2048
    // characters the index takes at a time, with breaks and pairs at those edges too, lines
    // through several of them, and now and then a last line wider than any before it.
    explicit TextMaker(unsigned seed, bool longTexts = false) : random_(seed), long_(longTexts) {}

    std::wstring Make()
    {
        if (!long_) return MakeOne();
        const size_t target = 1 + Below(5 * 2048 + 200);
        std::wstring text;
        while (text.size() < target) {
            text += MakeOne();
            if (Below(3) == 0) {
                LongLine(text, 5000);
                text += L'\n';
            }
        }
        if (Below(4) == 0) LongLine(text, 3000);
        return text;
    }

private:
    std::wstring MakeOne()
    {
        std::wstring text;
        // 0: LF only, 1: CR LF only, 2 and 3: the same in short lines, each with or without tabs;
        // 4 and 5: anything
        const unsigned style = Below(6);
        tabbed_ = style >= 4 || Below(2) == 0;
        const unsigned parts = Below(60);
        for (unsigned p = 0; p < parts; ++p) {
            Run(text, style);
            Break(text, style);
            if (style >= 4 && Below(4) == 0) Special(text);
            if (Below(8) == 0) AtEdge(text, style);
        }
        if (Below(2)) Run(text, style);
        return text;
    }

    // Letters and, in a text with tabs, a tab now and then: whether it could be the widest
    // depends on how many. Half of them are as long as the one before and hold an ideograph,
    // two cells wide, somewhere: only that tells which of the two is the wider.
    void LongLine(std::wstring& text, size_t longest)
    {
        if (!text.empty() && text.back() != L'\n') text += L'\n';
        const bool twin = lastLong_ > 0 && Below(2) == 0;
        const size_t length = twin ? lastLong_ : 1 + Below(static_cast<unsigned>(longest));
        lastLong_ = length;
        const size_t ideograph = twin ? Below(static_cast<unsigned>(length)) : length;
        const unsigned tabEvery = tabbed_ ? 1 + Below(40) : 0;
        for (size_t i = 0; i < length; ++i) text += i == ideograph ? L'\u4e2d' : tabEvery && Below(tabEvery) == 0 ? L'\t' : L'z';
    }

    unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }

    size_t Length(unsigned style)
    {
        static const size_t lengths[] = {0, 1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 62, 63, 64, 65, 66, 127, 128, 129, 191, 255, 300};
        if (style == 2 || style == 3) return Below(2) ? Below(4) : Below(40);
        return Below(3) == 0 ? Below(400) : lengths[Below(sizeof lengths / sizeof lengths[0])];
    }

    void Run(std::wstring& text, unsigned style)
    {
        const size_t length = Length(style);
        for (size_t i = 0; i < length; ++i) {
            const unsigned pick = Below(20);
            wchar_t c = static_cast<wchar_t>(L'a' + Below(26));
            if (pick == 0) c = L' ';
            else if (pick == 1) c = static_cast<wchar_t>(0x0E + Below(0x300 - 0x0E));  // one cell, not a control
            else if (pick == 2 && tabbed_) c = L'\t';
            text += c;
        }
    }

    void Break(std::wstring& text, unsigned style)
    {
        if (style == 0 || style == 2) {
            text += L'\n';
        } else if (style == 1 || style == 3) {
            text += L"\r\n";
        } else {
            static const wchar_t* breaks[] = {L"\n", L"\r\n", L"\r", L"\n\n", L"\r\r\n", L"\n\r"};
            text += breaks[Below(6)];
        }
    }

    void Special(std::wstring& text)
    {
        static const std::wstring specials[] = {L"\t", L"\t\t", L"\x01", L"\x0b", L"\x0c", L"\x0d", L"\x300", L"e\x301",
                                                L"\x2ff", L"\u4e2d", L"\u4e2d\u6587", L"\xd83d\xde00", L"\xdc00", L"\xd800",
                                                L"\xffff", std::wstring(1, L'\0')};
        text += specials[Below(sizeof specials / sizeof specials[0])];
        if (text.back() == L'\x0d' && Below(2)) text += L'\n';
    }

    // A break or pair whose characters fall just before, on or after a multiple of 16, 64 or 128.
    void AtEdge(std::wstring& text, unsigned style)
    {
        static const size_t edges[] = {16, 64, 128};
        const size_t edge = long_ && Below(2) ? 2048 : edges[Below(3)];
        const size_t target = (text.size() / edge + 1) * edge - 2 + Below(4);
        while (text.size() < target) text += L'x';
        Break(text, style);
        if (style >= 4 && Below(2)) text += L"\r\n";
    }

    std::mt19937 random_;
    bool long_;
    size_t lastLong_ = 0;
    bool tabbed_ = false;
};

class LineIndex : public ::testing::Test {
protected:
    // Widths of characters from U+0300 up come from a bound font: a CJK font draws ideographs two
    // cells wide.
    void SetUp() override
    {
        font_ = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"WenQuanYi Micro Hei Mono");
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_);
        SIZE m{};
        GetTextExtentPoint32W(dc, L"M", 1, &m);
        SelectObject(dc, old);
        DeleteDC(dc);
        GlyphWidthCache::Instance().Bind(font_, m.cx);
    }
    void TearDown() override
    {
        GlyphWidthCache::Instance().Unbind(font_);
        DeleteObject(font_);
    }

    static void ExpectIndex(const Document& doc, const ReferenceIndex& r)
    {
        ASSERT_EQ(doc.LineStarts, r.Starts);
        EXPECT_EQ(doc.LineStates.size(), r.Starts.size());
        EXPECT_EQ(doc.Breaks.CrLf, r.Breaks.CrLf);
        EXPECT_EQ(doc.Breaks.Cr, r.Breaks.Cr);
        EXPECT_EQ(doc.Breaks.Lf, r.Breaks.Lf);
        EXPECT_EQ(doc.WidestLine, r.Widest);
        EXPECT_EQ(doc.FontDependentWidths, r.Wide);
        for (std::int32_t line = 0; line < doc.LineCount(); ++line)
            ASSERT_EQ(doc.LineWidth(line), r.Widths[static_cast<size_t>(line)]) << "line " << line;
    }

    HFONT font_ = nullptr;
};

// Generated texts against the reading one character at a time, for tab widths that are and are
// not powers of two: the starts, widths, widest line, font flag and break counts agree.
TEST_F(LineIndex, MatchesAReadingOneCharacterAtATime)
{
    const Lang lang;
    TextMaker maker(20261217);
    for (int round = 0; round < 1500; ++round) {
        const std::wstring text = round == 0 ? std::wstring() : maker.Make();
        const int tab = 1 + round % 9;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(text.size()) + " characters");
        const ReferenceIndex r = ReadOneByOne(text, tab);
        Document doc;
        doc.SetText(text, lang, tab);
        ExpectIndex(doc, r);
        if (HasFatalFailure()) return;
    }
}

// Texts of several of the pieces the index is taken in, with lines and CR LF pairs across their
// edges and the widest line anywhere, the last included; given counts too few are found out
// wherever the starts outrun them.
TEST_F(LineIndex, LongTextsMatchAReadingOneCharacterAtATime)
{
    const Lang lang;
    TextMaker maker(4099, true);
    for (int round = 0; round < 800; ++round) {
        const std::wstring text = maker.Make();
        const int tab = 1 + round % 9;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(text.size()) + " characters");
        const ReferenceIndex r = ReadOneByOne(text, tab);
        LineBreakKinds fewer = r.Breaks;
        if (fewer.Lf > 0) --fewer.Lf;
        else if (fewer.CrLf > 0) --fewer.CrLf;
        else if (fewer.Cr > 0) --fewer.Cr;
        const LineBreakKinds* const givens[] = {nullptr, &r.Breaks, &fewer};
        for (const LineBreakKinds* given : givens) {
            Document doc;
            doc.SetText(text, lang, tab, given);
            ExpectIndex(doc, r);
            if (HasFatalFailure()) return;
        }
    }
}

// A processor without AVX2 and the bit-count instructions gets the same index, short texts
// and long.
TEST_F(LineIndex, ReadsTheSameWithoutNewerInstructions)
{
    TextMaker shortTexts(31), longTexts(32, true);
    for (int round = 0; round < 1000; ++round) {
        const std::wstring text = (round % 2 ? longTexts : shortTexts).Make();
        const int tab = 1 + round % 9;
        SCOPED_TRACE("round " + std::to_string(round));
        const ReferenceIndex r = ReadOneByOne(text, tab);
        const size_t lines = r.Starts.size();
        for (const bool newer : {true, false}) {
            std::vector<std::uint32_t> starts;
            LineIndexWidths widths;
            ASSERT_TRUE(IndexLines(text.c_str(), text.size(), tab, lines, starts, widths, nullptr, newer));
            ASSERT_EQ(starts, r.Starts);
            ASSERT_EQ(widths.Widest, r.Widest);
            ASSERT_EQ(widths.FontDependent, r.Wide);
        }
    }
}

// Lines are handed to the reader by their first characters as read one by one, on both ways
// through the index: breaks (an empty line starts with its own), a blank, a tab, letters the
// texts start lines with, and characters outside ASCII, which no set holds. A line the reader
// gives 0 stays unmarked; the others keep its values, in order. No set or no reader marks nothing.
TEST_F(LineIndex, HandsTheLinesThatStartWithCharactersOfASetToTheReader)
{
    TextMaker shortTexts(41), longTexts(42, true);
    const std::wstring set = L" \t\n\rxz";
    const auto read = [](const wchar_t* t, size_t, size_t start) -> std::uint16_t {
        return t[start] == L'x' ? 0 : static_cast<std::uint16_t>(start % 60000 + 1);
    };
    for (int round = 0; round < 600; ++round) {
        const std::wstring text = (round % 2 ? longTexts : shortTexts).Make();
        SCOPED_TRACE("round " + std::to_string(round));
        const ReferenceIndex r = ReadOneByOne(text, 4);
        const size_t lines = r.Starts.size();
        std::vector<std::uint64_t> marks((lines + 63) / 64, 0);
        std::vector<std::uint16_t> values;
        for (size_t line = 0; line < lines; ++line) {
            const size_t at = r.Starts[line];
            if (at >= text.size() || set.find(text[at]) == std::wstring::npos) continue;
            if (const std::uint16_t v = read(text.c_str(), text.size(), at)) {
                marks[line / 64] |= std::uint64_t{1} << (line % 64);
                values.push_back(v);
            }
        }
        for (const bool newer : {true, false}) {
            std::vector<std::uint32_t> starts;
            LineIndexWidths widths;
            LineLeads leads;
            for (const wchar_t c : set) leads.Set[c / 64] |= std::uint64_t{1} << (c % 64);
            leads.Read = read;
            ASSERT_TRUE(IndexLines(text.c_str(), text.size(), 4, lines, starts, widths, &leads, newer));
            ASSERT_EQ(leads.Marks, marks);
            ASSERT_EQ(leads.Values, values);
            ASSERT_EQ(starts, r.Starts);
            LineLeads none;
            none.Read = read;
            none.Marks.assign(3, ~std::uint64_t{0});
            ASSERT_TRUE(IndexLines(text.c_str(), text.size(), 4, lines, starts, widths, &none, newer));
            ASSERT_TRUE(none.Marks.empty());
        }
    }
}

// Counts handed in with the text (a decoder's) give the same index; counts that are not the
// text's are found out and counted again, whether too many or too few.
TEST_F(LineIndex, CountsHandedInGiveTheSameIndex)
{
    const Lang lang;
    TextMaker maker(77);
    for (int round = 0; round < 300; ++round) {
        const std::wstring text = maker.Make();
        SCOPED_TRACE("round " + std::to_string(round));
        const ReferenceIndex r = ReadOneByOne(text, 4);
        LineBreakKinds wrong[] = {r.Breaks, r.Breaks, r.Breaks, {}};
        wrong[1].Lf += 1 + static_cast<std::uint64_t>(round % 70);
        if (wrong[2].Lf > 0) --wrong[2].Lf;
        else wrong[2].Cr += 3;
        for (const LineBreakKinds& given : wrong) {
            Document doc;
            doc.SetText(text, lang, 4, &given);
            ExpectIndex(doc, r);
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
} // namespace orlix
