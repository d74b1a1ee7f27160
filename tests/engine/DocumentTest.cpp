/*
 * Tests Document, which SetText fills by splitting the text at CR, LF and CR LF, counting the
 * breaks by kind, measuring each line in cells with tabs and glyph widths, flagging font-dependent
 * widths and storing each line's start state from the tokenizer. Several tests rebuild the
 * expected index one character at a time with NextColumn and the tokenizer, then compare it with
 * what Document stored. The glyph test binds a GDI font to the GlyphWidthCache singleton and
 * unbinds it at the end, so other tests never measure with it.
 */
#include "defs/Lang.h"
#include "engine/CodeMode.h"
#include "engine/Document.h"
#include "engine/GlyphWidthCache.h"
#include "engine/Tokenizer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Gathers LineLength for every line so that a whole document can be compared as one vector.
std::vector<std::int32_t> Lengths(const Document& doc)
{
    std::vector<std::int32_t> lengths;
    for (std::int32_t line = 0; line < doc.LineCount(); ++line) lengths.push_back(doc.LineLength(line));
    return lengths;
}

TEST(Document, LinesOverEveryBreak)
{
    const Lang lang;
    Document doc;
    // CR LF at offsets 1 and 2 is one break, so b starts at 3. Lengths leave out the break
    // characters.
    doc.SetText(L"a\r\nb\rc\nd", lang, 4);
    EXPECT_EQ(doc.LineStarts, (std::vector<std::uint32_t>{0, 3, 5, 7}));
    EXPECT_EQ(Lengths(doc), (std::vector<std::int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(doc.LineStates.size(), 4u);

    // Empty text still has one line, and that line has length 0.
    doc.SetText(L"", lang, 4);
    EXPECT_EQ(doc.LineCount(), 1);
    EXPECT_EQ(doc.LineLength(0), 0);
    EXPECT_EQ(doc.WidestLine, 0);

    // A trailing break gives an empty last line that starts just past it, at 2.
    doc.SetText(L"x\n", lang, 4);
    EXPECT_EQ(doc.LineStarts, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(Lengths(doc), (std::vector<std::int32_t>{1, 0}));

    // CR at 0, CR LF at 1 and 2, LF at 3 and CR at 4 give five lines, the last one empty at 5.
    doc.SetText(L"\r\r\n\n\r", lang, 4);
    EXPECT_EQ(doc.LineStarts, (std::vector<std::uint32_t>{0, 1, 3, 4, 5}));
}

// The breaks by kind, a CR LF split by the edge of a counting block included.
TEST(Document, CountsTheBreaksByKind)
{
    const Lang lang;
    // The first CR falls on the last slot of the first block and its LF on the first slot of the
    // next, so the counting must join a pair across the block edge.
    std::wstring acrossEdge(kLineBreakBlock - 1, L'x');
    acrossEdge += L"\r\n\r\n";
    const struct {
        std::wstring text;
        std::uint64_t crlf, cr, lf;
    } cases[] = {
        {L"", 0, 0, 0},
        {L"a\r\nb\rc\nd", 1, 1, 1},
        {L"\r\r\n\n\r", 1, 2, 1},
        {L"\n\r", 0, 1, 1},
        {acrossEdge, 2, 0, 0},
        {acrossEdge + L"\r", 2, 1, 0},
    };
    for (const auto& c : cases) {
        Document doc;
        doc.SetText(c.text, lang, 4);
        EXPECT_EQ(doc.Breaks.CrLf, c.crlf) << c.text.size();
        EXPECT_EQ(doc.Breaks.Cr, c.cr) << c.text.size();
        EXPECT_EQ(doc.Breaks.Lf, c.lf) << c.text.size();
        // Every break starts one more line after the first.
        EXPECT_EQ(static_cast<std::uint64_t>(doc.LineCount()), c.crlf + c.cr + c.lf + 1);
    }
}

// Random texts of breaks of every kind (a CR LF split anywhere, at the edge of a block of
// characters too), tabs, other controls, wide characters and surrogates: the line starts, the
// widest line and the font flag are what reading the text one character at a time gives, for
// tab widths that are and are not powers of two.
TEST(Document, LineIndexMatchesACharacterByCharacterReading)
{
    const Lang lang;
    // The pieces include controls, the two sides of 0x300, an ideograph, a surrogate pair, a lone
    // low surrogate and a double tab.
    const wchar_t* pieces[] = {L"a", L"bcdefghijklmnopq", L" ", L"\t", L"\n", L"\r", L"\r\n", L"\x01", L"\x0b",
                               L"\x0c", L"\x0e", L"\x7f", L"\x2ff", L"\x300", L"\u4e2d", L"\xd83d\xde00",
                               L"\xdc00", L"\xffff", L"\t\t"};
    // A fixed seed makes every round reproducible.
    std::mt19937 random(4242);
    for (int round = 0; round < 300; ++round) {
        std::wstring text;
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        // Tab widths run from 1 to 9, so both powers of two and other widths are covered.
        const int tab = 1 + static_cast<int>(random() % 9);
        std::vector<std::uint32_t> starts{0};
        std::int64_t w = 0, widest = 0;
        bool wide = false;
        const int n = static_cast<int>(text.size());
        for (int i = 0; i < n; ++i) {
            const wchar_t c = text[i];
            if (c == L'\n' || c == L'\r') {
                widest = std::max(widest, w);
                w = 0;
                // A CR LF pair is consumed as one break, so the next line starts after the LF.
                if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') ++i;
                starts.push_back(static_cast<std::uint32_t>(i + 1));
                continue;
            }
            w = NextColumn(text.c_str(), i, n, w, tab);
            // Any code unit at or above 0x300 makes the expected flag true; 0x2ff alone leaves it
            // false.
            wide = wide || static_cast<std::uint16_t>(c) >= 0x300;
        }
        // The last line has no break after it, so its width is folded in after the loop.
        widest = std::max(widest, w);
        Document doc;
        doc.SetText(text, lang, tab);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(doc.LineStarts, starts);
        EXPECT_EQ(doc.WidestLine, widest);
        EXPECT_EQ(doc.FontDependentWidths, wide);
        for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
            const std::int32_t start = static_cast<std::int32_t>(starts[static_cast<size_t>(line)]);
            std::int64_t lw = 0;
            // Each line is measured again from column 0, so tabs align relative to the line's own
            // start.
            for (std::int32_t i = start; i < start + doc.LineLength(line); ++i) lw = NextColumn(text.c_str(), i, n, lw, tab);
            EXPECT_EQ(doc.LineWidth(line), lw);
        }
    }
}

TEST(Document, WidthsWithTabs)
{
    const Lang lang;
    Document doc;
    doc.SetText(L"ab\tc\n\t\nabcdefg\tx", lang, 4);
    // "ab" reaches 2 and the tab jumps to 4, so c ends at 5. A lone tab gives 4. Seven letters and
    // a tab reach 8, so x ends at 9.
    EXPECT_EQ(doc.LineWidths(), (std::vector<std::int32_t>{5, 4, 9}));
    EXPECT_EQ(doc.WidestLine, 9);
    // With width 1 a tab takes one cell: a, b, tab and c make 4.
    doc.SetText(L"ab\tc", lang, 1);
    EXPECT_EQ(doc.LineWidth(0), 4);
    doc.SetText(L"ab\tc", lang, 0);  // below 1 counts as 1
    EXPECT_EQ(doc.LineWidth(0), 4);
}

TEST(Document, WideCharactersAndSurrogates)
{
    // Widths come from the bound font; the CJK test font draws ideographs two cells wide.
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"WenQuanYi Micro Hei Mono");
    // The reference cell width (an M) and the pixel width of a surrogate pair are measured in this
    // font before the cache is bound.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE m{}, pair{};
    GetTextExtentPoint32W(dc, L"M", 1, &m);
    GetTextExtentPoint32W(dc, L"\xD83D\xDE00", 2, &pair);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Binds the font with the M width as its cell width; from here on Document measures wide
    // glyphs through it.
    GlyphWidthCache::Instance().Bind(font, m.cx);

    const Lang lang;
    Document doc;
    doc.SetText(L"\x4E2D\x6587\x5B57\nx\xD83D\xDE00y", lang, 4);
    // Three ideographs of equal cell count total 6, so each one is two cells wide in this font.
    EXPECT_EQ(doc.LineWidth(0), 3 * GlyphCells(L"\x4E2D", 0, 1));
    EXPECT_EQ(doc.LineWidth(0), 6);
    // x and y take one cell each, and the pair's pixel width is turned into cells against the M
    // width.
    EXPECT_EQ(doc.LineWidth(1), 2 + CellsForWidth(pair.cx, m.cx));
    EXPECT_EQ(doc.WidestLine, std::max(doc.LineWidth(0), doc.LineWidth(1)));

    // Unbinding keeps later tests from measuring with this font.
    GlyphWidthCache::Instance().Unbind(font);
    DeleteObject(font);
}

TEST(Document, LineFromOffset)
{
    Document doc;
    doc.SetText(L"ab\r\ncd\n\nef", Lang(), 4);
    // Line starts are 0, 4, 7 and 8. Offsets inside a break, such as 2, 3 and 6, belong to the
    // line the break ends, and offsets at or past the end of the text, 10 and beyond, give the
    // last line.
    const std::pair<std::uint64_t, std::int32_t> cases[] = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {8, 3}, {10, 3}, {11, 3}, {1000, 3},
    };
    for (const auto& [offset, line] : cases) EXPECT_EQ(doc.LineFromOffset(offset), line) << offset;
}

TEST(Document, WidthsSaturate)
{
    // 150 million tabs of 16 cells pass 2^31 cells: the width stops at the 32-bit maximum.
    std::wstring tabs(150'000'000, L'\t');
    Document doc;
    // 150,000,000 tabs of 16 cells make 2,400,000,000 cells, which is above 2,147,483,647.
    doc.SetText(std::move(tabs), Lang(), 16);
    EXPECT_EQ(doc.LineWidth(0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(doc.WidestLine, std::numeric_limits<std::int32_t>::max());
}

// Generated documents of every mode: the stored start states are what tokenizing the lines in
// order from the initial state gives, with or without a style buffer.
TEST(Document, StoredStatesMatchTokenizingInOrder)
{
    // Every mode gets the same delimiters, so the random pieces can open and close comments and
    // strings in each one.
    const auto makeCode = [](LangMode mode) {
        Lang lang;
        lang.Mode = mode;
        lang.BlockCommentStarts = {L"/*"};
        lang.BlockCommentEnds = {L"*/"};
        lang.MultilineStringStarts = {L"\"\"\""};
        lang.MultilineStringEnds = {L"\"\"\""};
        lang.String = L"'";
        return lang;
    };
    const Lang code = makeCode(ModeCode);
    Lang markup = makeCode(ModeMarkup);
    // Script elements embed a language with block comments, so states can enter and leave the
    // embedded language.
    markup.EmbedTag = {{L"script", L"Code"}};
    auto embedded = std::make_shared<Lang>();
    embedded->BlockCommentStarts = {L"/*"};
    embedded->BlockCommentEnds = {L"*/"};
    markup.EmbeddedLangs = {embedded};
    Lang ini = makeCode(ModeIni);
    ini.KeyChars = L"=";
    Lang diff;
    diff.Mode = ModeDiff;
    Lang markdown;
    markdown.Mode = ModeMarkdown;
    Lang csv;
    csv.Mode = ModeCsv;
    const Lang* langs[] = {&code, &markup, &ini, &diff, &markdown, &csv};
    // The pieces open and close each mode's multi-line constructs: comments, triple quotes, script
    // tags, markup comments, fences, sections, CDATA and an open attribute quote.
    const wchar_t* pieces[] = {L"/*", L"*/", L"\"\"\"", L"'", L"\"", L"<script>", L"</script>", L"<!--",
                               L"-->", L"```", L"~~~", L"[s]", L"k=v", L";", L",", L"x", L" ", L"\n",
                               L"\r\n", L"<a b='", L">", L"+", L"-", L"#", L"<![CDATA[", L"]]>"};
    std::mt19937 random(12345);
    for (const Lang* lang : langs) {
        for (int round = 0; round < 20; ++round) {
            std::wstring text;
            for (int i = 0; i < 300; ++i) text += pieces[random() % std::size(pieces)];
            Document doc;
            doc.SetText(text, *lang, 4);
            // The initial state is computed from the whole text, so the first state can depend on
            // its content; the csv check below relies on this for its separator.
            LineState s = InitialLineState(*lang, doc.Text.c_str(), doc.Text.size());
            for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
                // The stored state must equal the running state before this line is tokenized.
                ASSERT_EQ(doc.LineStates[line], s) << "mode " << lang->Mode << " line " << line;
                std::vector<std::uint8_t> styles(doc.LineLength(line), 0);
                // Tokenizing a copy with no buffer and then s with a buffer must end in the same
                // state; s then carries on into the next line.
                LineState bare = s;
                TokenizeLine(*lang, doc.LineText(line), doc.LineLength(line), bare, nullptr);
                TokenizeLine(*lang, doc.LineText(line), doc.LineLength(line), s, styles.data());
                ASSERT_EQ(bare, s) << "mode " << lang->Mode << " line " << line;
            }
        }
    }
    // A csv document's every start state carries its separator.
    Document doc;
    doc.SetText(L"a;b;c\n\"x\ny\";z\n1;2", csv, 4);
    // Every start state holds the separator in its high byte, the line inside the quoted field
    // that spans two lines included.
    for (LineState s : doc.LineStates) EXPECT_EQ(s >> 24, LineState(L';'));
    // The line after an unclosed block comment starts inside it.
    doc.SetText(L"a /* b\nc", code, 4);
    // The unclosed comment's kind must carry over into the second line's start state.
    EXPECT_EQ(code_state::KindOf(doc.LineStates[1]), code_state::BlockComment);
}

TEST(Document, PlainWordChars)
{
    // Letters, digits, underscore and non-ASCII units such as 0x80 and an ideograph count as word
    // characters.
    EXPECT_TRUE(IsPlainWordChar(L'a'));
    EXPECT_TRUE(IsPlainWordChar(L'7'));
    EXPECT_TRUE(IsPlainWordChar(L'_'));
    EXPECT_TRUE(IsPlainWordChar(L'\x4E2D'));
    EXPECT_TRUE(IsPlainWordChar(L'\x0080'));
    // Hyphen, no-break space and em dash do not, even though the last two are non-ASCII.
    EXPECT_FALSE(IsPlainWordChar(L'-'));
    EXPECT_FALSE(IsPlainWordChar(L'\x00A0'));
    EXPECT_FALSE(IsPlainWordChar(L'\x2014'));
}

} // namespace
} // namespace orlix
