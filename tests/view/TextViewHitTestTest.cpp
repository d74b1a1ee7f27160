#include "TextWindowFixture.h"

#include "TempFolder.h"
#include "defs/LangFile.h"
#include "engine/GlyphWidthCache.h"
#include "view/LinkOpening.h"
#include "view/ViewTestSeams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Inside;
using test::TextWindowFixture;

TEST(TextViewHitTest, PointsWithoutWrap)
{
    TextWindowFixture f;
    f.Show(L"hello\nworld\n" + std::wstring(200, L'x'));
    const int c = f.Cell();
    const int half = c - c / 2;  // from a boundary to the middle of the cell right of it
    struct Case {
        int x, y;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {f.XOf(2), f.YOf(0), 2},
        {f.XOf(2) + half - 1, f.YOf(0), 2},  // the left half of a character: before it
        {f.XOf(2) + half, f.YOf(0), 3},      // halfway goes to the later boundary
        {f.XOf(0) + 1, f.YOf(1), 6},
        {2, f.YOf(1), 6},                    // the gutter: the row's start
        {f.XOf(50), f.YOf(0), 5},            // right of the line end: before its break
        {f.XOf(3), f.YOf(7), 212},           // below the last row: the text end
        {f.XOf(3), -1, 0},                   // above the window at the top: the start
        {f.XOf(3), 0, 3},
    };
    for (const Case& k : cases) EXPECT_EQ(f.View.HitTest(k.x, k.y), k.offset) << k.x << "," << k.y;

    // Scrolled: rows and columns shift with the view.
    f.ResizeRows(2, 400);
    f.View.ScrollTo(10 * c, 1);
    EXPECT_EQ(f.View.HitTest(f.XOf(0) + 1, f.YOf(1)), 12u + 10);
    EXPECT_EQ(f.View.HitTest(f.XOf(0), -1), 5u);  // one row above the top row, past "hello"
    EXPECT_EQ(f.View.HitTest(f.XOf(0), f.YOf(0)), 6u + 5);
}

TEST(TextViewHitTest, PointsOnWrappedRows)
{
    TextWindowFixture f;
    f.Show(std::wstring(30, L'a') + L"\nb");
    f.WrapAt(10);
    bool atRowEnd = true;
    EXPECT_EQ(f.View.HitTest(f.XOf(3), f.YOf(1), &atRowEnd), 13u);
    EXPECT_FALSE(atRowEnd);
    // Right of a wrapped row: that row's end, reported as such.
    EXPECT_EQ(f.View.HitTest(f.XOf(15), f.YOf(0), &atRowEnd), 10u);
    EXPECT_TRUE(atRowEnd);
    EXPECT_EQ(f.View.HitTest(f.XOf(15), f.YOf(2), &atRowEnd), 30u);  // the line's last row
    EXPECT_FALSE(atRowEnd);
    EXPECT_EQ(f.View.HitTest(1, f.YOf(1)), 10u);  // the gutter: the row's first column
    EXPECT_EQ(f.View.HitTest(f.XOf(0), f.YOf(3)), 31u);
}

TEST(TextViewHitTest, HalvesOfWideCharactersAndPairs)
{
    TextWindowFixture f(test::kWideFont);
    const int c = f.Cell();
    const int half = c - c / 2;
    f.Show(L"a\x4E2D" L"b");  // the ideograph takes columns 1 and 2
    EXPECT_EQ(f.View.HitTest(f.XOf(1) + half - 1, f.YOf(0)), 1u);
    EXPECT_EQ(f.View.HitTest(f.XOf(1) + half, f.YOf(0)), 2u);
    EXPECT_EQ(f.View.HitTest(f.XOf(2) + half - 1, f.YOf(0)), 2u);
    EXPECT_EQ(f.View.HitTest(f.XOf(3) + half, f.YOf(0)), 3u);  // past the end

    const std::wstring pair = L"a\xD83D\xDE00" L"b";
    f.Show(pair);
    const int w = GlyphCells(pair.c_str(), 1, int(pair.size()));
    // Anywhere right of the pair's middle: after the whole pair, never between its halves.
    for (int x = f.XOf(1); x < f.XOf(1 + w); ++x) {
        const std::uint64_t hit = f.View.HitTest(x, f.YOf(0));
        EXPECT_TRUE(hit == 1 || hit == 3) << x << " " << hit;
    }
    EXPECT_EQ(f.View.HitTest(f.XOf(1 + w) - 1, f.YOf(0)), 3u);
}

TEST(TextViewHitTest, WordAt)
{
    TextWindowFixture f;
    f.Show(L"foo bar_1+x\n\x00E9t\x00E9 z");
    struct Case {
        std::uint64_t offset, start, end;
    };
    const Case cases[] = {
        {1, 0, 3}, {0, 0, 3}, {3, 3, 4}, {5, 4, 9}, {9, 9, 10}, {11, 11, 11}, {12, 12, 15}, {16, 16, 17},
    };
    for (const Case& k : cases) {
        const TextRange word = f.View.WordAt(k.offset);
        EXPECT_EQ(word.Start, k.start) << k.offset;
        EXPECT_EQ(word.End, k.end) << k.offset;
    }
}

TEST(TextViewHitTest, CaretRectangles)
{
    TextWindowFixture f(test::kWideFont);
    const int c = f.Cell();
    const int lh = f.Line();
    f.Show(L"ab\x4E2D\nline two\n" + std::wstring(300, L'x'));
    f.ResizeRows(2, 400);
    f.View.SetCaret(1, false);
    RECT r{};
    ASSERT_TRUE(f.View.CaretRect(r));
    EXPECT_EQ(r.left, f.XOf(1));
    EXPECT_EQ(r.right - r.left, 2);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, lh);

    // The vim block covers the character: one cell, two for the ideograph, one at the line end.
    f.Viewer.VimMode = true;
    ASSERT_TRUE(f.View.CaretRect(r));
    EXPECT_EQ(r.right - r.left, c);
    f.View.SetCaret(2, false);
    ASSERT_TRUE(f.View.CaretRect(r));
    EXPECT_EQ(r.right - r.left, 2 * c);
    f.View.SetCaret(3, false);
    ASSERT_TRUE(f.View.CaretRect(r));
    EXPECT_EQ(r.left, f.XOf(4));
    EXPECT_EQ(r.right - r.left, c);
    f.Viewer.VimMode = false;

    // Out of view: below the shown rows, or scrolled out left.
    Inside(f.View).Caret = f.Doc.LineStarts[2];
    EXPECT_FALSE(f.View.CaretRect(r));
    f.View.SetCaret(f.Doc.LineStarts[2] + 250, false);
    ASSERT_TRUE(f.View.CaretRect(r));
    EXPECT_EQ(r.top, lh);
    Inside(f.View).Caret = f.Doc.LineStarts[2];
    EXPECT_FALSE(f.View.CaretRect(r));
    f.View.SetDocument(nullptr, false);
    EXPECT_FALSE(f.View.CaretRect(r));
}

TEST(TextViewHitTest, EnsureVisibleMinimalAndAThirdDown)
{
    TextWindowFixture f;
    std::wstring text;
    for (int i = 0; i < 100; ++i) text += std::wstring(20, L'a') + L"\n";
    f.Show(text);
    f.ResizeRows(10, 400);
    f.View.EnsureVisible(f.Doc.LineStarts[50], true);
    EXPECT_EQ(Inside(f.View).TopRow, 41);
    f.View.EnsureVisible(f.Doc.LineStarts[45], true);
    EXPECT_EQ(Inside(f.View).TopRow, 41);  // already in view
    f.View.EnsureVisible(f.Doc.LineStarts[30], true);
    EXPECT_EQ(Inside(f.View).TopRow, 30);
    f.View.EnsureVisible(f.Doc.LineStarts[80], false);
    EXPECT_EQ(Inside(f.View).TopRow, 80 - 10 / 3);

    // With wrap, the end of a line exactly two rows wide is on its second row, not the next line's.
    f.WrapAt(10, 4);
    f.View.ScrollTo(0, 0);
    f.View.EnsureVisible(f.Doc.LineStarts[1] + 20, true);
    EXPECT_EQ(Inside(f.View).TopRow, 0);
    f.View.EnsureVisible(f.Doc.LineStarts[2], true);
    EXPECT_EQ(Inside(f.View).TopRow, 1);
}

std::vector<std::wstring> g_opened;
void RecordLink(const std::wstring& link) { g_opened.push_back(link); }

TEST(TextViewLinks, LinkAtTrimsCompletesAndRefuses)
{
    TextWindowFixture f;
    const auto lang = test::FoldingBraceLang();
    auto markdown = std::make_shared<Lang>();
    markdown->Mode = ModeMarkdown;
    struct Case {
        const wchar_t* line;
        bool markdown;
        int column;  // the cell under the point
        const wchar_t* link;
    };
    const Case cases[] = {
        {L"see <https://x.y/z> now", true, 8, L"https://x.y/z"},
        {L"at www.a.b here", false, 5, L"https://www.a.b"},
        {L"to mailto:me@x.y", false, 6, L"mailto:me@x.y"},
        {L"HTTP://Up.Case", false, 2, L"HTTP://Up.Case"},
        {L"try gopher://x.y", false, 7, L""},  // marked, but not a scheme that opens
        {L"see www.a.b", false, 1, L""},        // not on the link
    };
    for (const Case& k : cases) {
        f.Show(k.line, k.markdown ? markdown : lang);
        EXPECT_EQ(f.View.LinkAt(f.XOf(k.column) + f.Cell() / 2, f.YOf(0)), k.link) << k.column;
    }
    // Nothing from the gutter, the minimap or above the window.
    f.Show(L"www.a.b www.c.d", lang);
    EXPECT_EQ(f.View.LinkAt(f.XOf(1), f.YOf(0)), L"https://www.a.b");
    EXPECT_EQ(f.View.LinkAt(f.View.GutterWidth() - 1, f.YOf(0)), L"");
    EXPECT_EQ(f.View.LinkAt(f.XOf(1), -1), L"");
    f.ResizeClient(f.View.TextLeft() + 20 * f.Cell() + 110, 5 * f.Line());
    f.Viewer.Minimap = true;
    f.View.RelayoutAndInvalidateAll();
    EXPECT_EQ(f.View.LinkAt(f.XOf(10), f.YOf(0)), L"https://www.c.d");
    EXPECT_EQ(f.View.LinkAt(f.View.TextRight() + 2, f.YOf(0)), L"");
}

// What the shipped global rules colour as a link is what a click opens: one list decides both.
TEST(TextViewLinks, EveryShippedLinkPrefixOpens)
{
    std::vector<std::wstring> errors;
    const auto global = ParseLangFile(L"" ORLIX_TEST_DATA L"/../../../Syntaxes/global.syntax", errors, nullptr);
    ASSERT_TRUE(global);
    ASSERT_FALSE(global->Links.empty());
    auto lang = std::make_shared<Lang>();
    lang->Links = global->Links;
    lang->HasOwnLinks = true;
    TextWindowFixture f;
    for (const std::wstring& prefix : global->Links) {
        const std::wstring link = prefix + L"host/a.txt";
        f.Show(L"at " + link + L" here", lang);
        EXPECT_FALSE(f.View.LinkAt(f.XOf(4) + f.Cell() / 2, f.YOf(0)).empty()) << prefix;
        EXPECT_FALSE(OpenableLink(link).empty()) << prefix;
    }
}

TEST(TextViewLinks, OpeningGoesThroughOneFunctionAndOnlyForKnownSchemes)
{
    g_opened.clear();
    SetLinkOpenerForTesting(&RecordLink);
    for (const wchar_t* link : {L"https://x.y", L"MAILTO:a@b", L"ftp://f", L"SFTP://h/x", L"calc.exe", L"gopher://g",
                                L"file:///c:/windows/system32/notepad.exe", L""})
        OpenLink(link);
    SetLinkOpenerForTesting(nullptr);
    EXPECT_EQ(g_opened, (std::vector<std::wstring>{L"https://x.y", L"MAILTO:a@b", L"ftp://f", L"SFTP://h/x"}));
}

// file:///C:/a/b.txt for a folder's file.
std::wstring FileUrl(const std::wstring& path)
{
    std::wstring url = L"file:///" + path;
    for (wchar_t& c : url)
        if (c == L'\\') c = L'/';
    return url;
}

BOOL WINAPI FooIsDangerous(PCWSTR type) { return lstrcmpiW(type, L".foo") == 0; }

// A link in a viewed file can never start a program: a file link opens only an existing local
// file of a type that neither the system nor the list of program types counts as one that runs,
// and without the system's check none opens.
TEST(TextViewLinks, AFileLinkOpensOnlyAHarmlessExistingFile)
{
    test::TempFolder root;
    const std::wstring notes = root.Write(L"notes.txt", "x");
    const std::wstring folder = root.Folder(L"sub");
    for (const wchar_t* name : {L"tool.exe", L"run.BAT", L"a.lnk", L"page.hta", L"x.foo", L"s.vbs"}) root.Write(name, "x");
    struct Case {
        std::wstring link;
        std::wstring opened;  // empty: refused
    };
    const std::wstring url = FileUrl(root.Path());
    const Case cases[] = {
        {FileUrl(notes), notes},
        {L"FILE:///" + root.Path() + L"\\notes.txt", notes},
        {FileUrl(folder), folder},
        {url + L"/tool.exe", L""},
        {url + L"/tool%2eexe", L""},  // escaped: still the program
        {url + L"/run.BAT", L""},
        {url + L"/a.lnk", L""},
        {url + L"/page.hta", L""},
        {url + L"/s.vbs", L""},
        {url + L"/x.foo", L""},  // the system's check says no
        {url + L"/missing.txt", L""},
        {L"file://server/share/notes.txt", L""},
    };
    SetFileTypeCheckForTesting(&FooIsDangerous);
    SetLinkOpenerForTesting(&RecordLink);
    for (const Case& k : cases) {
        g_opened.clear();
        OpenLink(k.link);
        EXPECT_EQ(g_opened, k.opened.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{k.opened})
            << testing::PrintToString(k.link);
    }
    // A system without the check opens no file link at all.
    SetFileTypeCheckForTesting(nullptr);
    g_opened.clear();
    OpenLink(FileUrl(notes));
    EXPECT_TRUE(g_opened.empty());
    // The system's own check, looked up at run time, lets the harmless file through.
    RestoreFileTypeCheckForTesting();
    OpenLink(FileUrl(notes));
    OpenLink(url + L"/tool.exe");
    SetLinkOpenerForTesting(nullptr);
    EXPECT_EQ(g_opened, std::vector<std::wstring>{notes});
}

} // namespace
} // namespace orlix
