// The text a copy puts on the clipboard, and the clipboard write itself.
#include "TextViewTestAccess.h"
#include "ViewerTestAccess.h"
#include "plugin/CopyText.h"
#include "plugin/Viewer.h"

#include "engine/Beautify.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace orlix {
namespace {

TEST(ClipboardText, LineEndsAndIndentation)
{
    const struct {
        const wchar_t* selected;
        bool lineStart;
        int tabWidth;
        const wchar_t* expected;
    } cases[] = {
        {L"a\r\nb\rc\nd", true, 0, L"a\r\nb\r\nc\r\nd"},
        {L"a\r\r\nb", true, 0, L"a\r\n\r\nb"},                   // CR CR LF: two line ends
        {L"\n\n", true, 0, L"\r\n\r\n"},
        {L"\r", true, 0, L"\r\n"},
        {L"          x  y", true, 4, L"\t\t  x  y"},             // 10 leading spaces, w 4
        {L"    a\n      b\n\tc", true, 4, L"\ta\r\n\t  b\r\n\tc"},  // tabs in the text stay
        {L"    a\n    b", false, 4, L"    a\r\n\tb"},           // the first line began before the selection
        {L"    a", true, 0, L"    a"},                          // no conversion
        {L"   ", true, 4, L"   "},
        {L"        ", true, 4, L"\t\t"},
        {L"a \u00E9\U0001F600\n  b", true, 2, L"a \u00E9\U0001F600\r\n\tb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardText(c.selected, c.lineStart, c.tabWidth), c.expected) << c.selected;
}

std::wstring ClipboardContent()
{
    std::wstring out;
    if (!OpenClipboard(nullptr)) return L"(cannot open)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    } else {
        out = L"(none)";
    }
    CloseClipboard();
    return out;
}

TEST(CopyToClipboard, SetsUnicodeTextOnlyAndKeepsTheOldOnFailure)
{
    ASSERT_TRUE(CopyToClipboard(nullptr, L"first \u00E9", false, 0));
    EXPECT_EQ(ClipboardContent(), L"first \u00E9");
    ASSERT_TRUE(OpenClipboard(nullptr));
    UINT format = 0, formats = 0, other = 0;
    while ((format = EnumClipboardFormats(format)) != 0) {
        ++formats;
        // Synthesised forms of the Unicode text are the system's, not ours.
        if (format != CF_UNICODETEXT && format != CF_TEXT && format != CF_OEMTEXT && format != CF_LOCALE) ++other;
    }
    CloseClipboard();
    EXPECT_GE(formats, 1u);
    EXPECT_EQ(other, 0u);

    // Empty text and a failed allocation leave the clipboard as it was.
    EXPECT_FALSE(CopyToClipboard(nullptr, L"", false, 0));
    SetClipboardAllocator([](UINT, SIZE_T) -> HGLOBAL { return nullptr; });
    EXPECT_FALSE(CopyToClipboard(nullptr, L"second", false, 0));
    SetClipboardAllocator({});
    EXPECT_EQ(ClipboardContent(), L"first \u00E9");

    // A clipboard held open by another thread: nothing changes.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool ok = OpenClipboard(window);
        SetEvent(opened);
        WaitForSingleObject(done, 60000);
        if (ok) CloseClipboard();
        DestroyWindow(window);
    });
    EXPECT_EQ(WaitForSingleObject(opened, 60000), WAIT_OBJECT_0) << "the other thread never opened the clipboard";
    EXPECT_FALSE(CopyToClipboard(nullptr, L"third", false, 0));
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    EXPECT_EQ(ClipboardContent(), L"first \u00E9");
}

// A viewer without windows showing a JSON text, plain or formatted.
struct CopyingViewer {
    explicit CopyingViewer(const wchar_t* text, bool formatted)
    {
        json = std::make_shared<Lang>();
        json->BeautifyStyle = BeautifyJson;
        test::Inside(viewer).ActiveLang = json;
        test::Inside(viewer).PlainDocument->SetText(text, *json, 4);
        test::Inside(viewer).Settings.Formatted = formatted;
        if (formatted) {
            std::wstring out;
            EXPECT_TRUE(BeautifyText(*json, text, out, 4));
            test::Inside(viewer).FormattedDocument->SetText(out, *json, 4);
            test::Inside(viewer).FormattedBuilt = true;
        }
        viewer.View.SetDocument(formatted ? test::Inside(viewer).FormattedDocument.get() : test::Inside(viewer).PlainDocument.get(), false);
    }
    std::wstring CopyRange(std::uint64_t from, std::uint64_t to)
    {
        test::Inside(viewer.View).Select(from, to);
        CopyToClipboard(nullptr, L"before", false, 0);
        viewer.CopySelection();
        return ClipboardContent();
    }
    std::shared_ptr<Lang> json;
    Viewer viewer;
};

TEST(CopySelection, TabsOnlyWhileTheFormattedTextIsShown)
{
    const wchar_t* text = L"{\"a\":{\"b\":1}}";
    CopyingViewer formatted(text, true);
    const std::wstring& shown = test::Inside(formatted.viewer).FormattedDocument->Text;
    test::Inside(formatted.viewer).Settings.CopyIndentTab = true;
    // The formatted text indents by 4 spaces a level: one tab, then two.
    std::wstring expected = ClipboardText(shown, true, 4);
    EXPECT_EQ(formatted.CopyRange(0, shown.size()), expected);
    EXPECT_NE(expected.find(L"\r\n\t\t\"b\""), std::wstring::npos) << expected;
    // From mid line the first line's spaces stay spaces; a reversed selection copies the same.
    const std::uint64_t mid = shown.find(L"\"a\"");
    EXPECT_EQ(formatted.CopyRange(shown.size(), mid), ClipboardText(std::wstring_view(shown).substr(mid), false, 4));

    // A Lang that asks for spaces beats the setting; the indent width comes from the Lang.
    formatted.json->IndentStyle = IndentSpaces;
    EXPECT_EQ(formatted.CopyRange(0, shown.size()), ClipboardText(shown, true, 0));
    formatted.json->IndentStyle = IndentTabs;
    formatted.json->IndentSize = 2;
    test::Inside(formatted.viewer).Settings.CopyIndentTab = false;
    EXPECT_EQ(formatted.CopyRange(0, shown.size()), ClipboardText(shown, true, 2));

    // The plain text is never converted, even with Formatted saved on.
    CopyingViewer plain(L"{\n    \"a\": 1\n}", false);
    test::Inside(plain.viewer).Settings.Formatted = true;
    test::Inside(plain.viewer).Settings.CopyIndentTab = true;
    EXPECT_EQ(plain.CopyRange(0, 15), L"{\r\n    \"a\": 1\r\n}");
}

// The block the clipboard is given: the whole converted text with its terminator; one the
// clipboard refuses leaves its content.
TEST(CopySelection, HandsTheClipboardOneTerminatedBlock)
{
    CopyingViewer v(L"{\n\"a\": 1\r}", false);
    std::wstring handed;
    SIZE_T bytes = 0;
    int writes = 0;
    SetClipboardWriter([&](HWND, HGLOBAL block) {
        ++writes;
        bytes = GlobalSize(block);
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
            handed = p;
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return true;
    });
    test::Inside(v.viewer.View).Select(0, test::Inside(v.viewer).PlainDocument->Text.size());
    v.viewer.CopySelection();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(handed, L"{\r\n\"a\": 1\r\n}");
    EXPECT_GE(bytes, (handed.size() + 1) * sizeof(wchar_t));

    SetClipboardWriter({});
    CopyToClipboard(nullptr, L"kept", false, 0);
    SetClipboardWriter([](HWND, HGLOBAL) { return false; });
    EXPECT_FALSE(CopyToClipboard(nullptr, L"refused", false, 0));
    SetClipboardWriter({});
    EXPECT_EQ(ClipboardContent(), L"kept");
}

TEST(CopySelection, NoSelectionKeepsTheClipboard)
{
    CopyingViewer v(L"abc", false);
    EXPECT_EQ(v.CopyRange(1, 1), L"before");
    EXPECT_EQ(v.CopyRange(1, 99), L"bc");  // clamped to the text
    Viewer empty;
    CopyToClipboard(nullptr, L"kept", false, 0);
    empty.CopySelection();
    EXPECT_EQ(ClipboardContent(), L"kept");
}

}  // namespace
}  // namespace orlix
