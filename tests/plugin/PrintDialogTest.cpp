/*
 * Tests how the viewer prints through the Windows print dialog. A fixture builds a viewer of 150
 * lines, each with a `//` comment, under a host window. Some tests answer the real dialog (class
 * `#32770`) by posting commands to it. Others swap the dialog out through `SetPrintDialog` for a
 * function that records the `PRINTDLGW` it gets. Output goes to a test printer, and the spooled
 * PostScript is read back to count pages and find the title and colours. A result of 0 means
 * printed or cancelled and 1 means failed; `g_deleted` checks that a vanished window frees the
 * viewer just once.
 */
#include "LoopAnswers.h"
#include "TestPrinter.h"
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "view/WindowClasses.h"

#include <cderr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>
#include <string>

// Declared with C linkage so the test calls the exported entry point the way a host would: no
// file, no printer, flags 0 and no margins.
extern "C" int WINAPI ListPrintW(HWND pluginWindow, WCHAR* file, WCHAR* printer, int flags, RECT* margins);

namespace orlix {
namespace {

using namespace style_values;

// The print dialog's Selection option.
constexpr int kSelectionButton = 1057;

// Counts `CountedViewer` destructions. It is reset to 0 after setup, so a test sees only deletions
// caused by the print path.
int g_deleted = 0;
struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_deleted; }
};

// Counts overlapping matches, because each search resumes one past the last hit: "aaa" holds "aa"
// twice. Used to count the "%%Page: " markers in a spooled job.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PrintDialogTest : public ::testing::Test {
protected:
    // The spool file in the temp folder is deleted first, so a file that is still missing after a
    // Cancel shows nothing was spooled. The trailing `//` comments make the scheme's Comment
    // colour appear in the output.
    PrintDialogTest() : host(400, 300)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        output = std::wstring(temp) + L"orlix-print.ps";
        DeleteFileW(output.c_str());
        RegisterWindowClasses();
        viewer = new CountedViewer;
        test::Inside(*viewer).Ui.FontName = test::kMonoFont;
        viewer->Ui.Create(nullptr, false);
        test::Inside(*viewer).FilePath = L"C:\\work\\listing.c";
        auto lang = std::make_shared<Lang>();
        lang->Name = L"Slashes";
        lang->LineComment = {L"//"};
        test::Inside(*viewer).ActiveLang = lang;
        std::wstring text;
        for (int i = 0; i < 150; ++i) text += L"x = " + std::to_wstring(i) + L"; // comment\n";
        test::Inside(*viewer).PlainDocument->SetText(text, *lang, 4);
        test::Inside(viewer->View).Doc = test::Inside(*viewer).PlainDocument.get();
        main = viewer->CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host.Window());
        g_deleted = 0;
    }
    ~PrintDialogTest() override
    {
        // A test may already have destroyed the plugin window. Pumping afterwards lets teardown
        // work posted as messages run before the next test.
        if (IsWindow(main)) DestroyWindow(main);
        test::PumpMessages();
    }

    // Print with the dialog answered by answer (and cancelled should it stay open).
    int PrintAnswering(std::function<void(HWND)> answer)
    {
        int result = -1;
        // `RunAnswering` runs `Print` and hands any dialog of class `#32770` to `answer`. `result`
        // starts at -1, so a `Print` that never returned shows up.
        test::RunAnswering({test::OnWindow(L"#32770", std::move(answer))}, [&] { result = viewer->Print(0, nullptr); });
        return result;
    }

    test::ListerWindow host;
    std::wstring output;
    CountedViewer* viewer = nullptr;
    HWND main = nullptr;
};

// Posted rather than sent, so the dialog takes them from its own modal loop once it is running.
const auto kOk = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); };
const auto kCancel = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };

TEST_F(PrintDialogTest, OkPrintsPostScriptAndCancelPrintsNothing)
{
    ASSERT_TRUE(test::InstallTestPrinter(output));
    EXPECT_EQ(PrintAnswering(kCancel), 0);
    EXPECT_EQ(GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(PrintAnswering(kOk), 0);
    const std::string all = test::SpooledJob(output);
    EXPECT_NE(all.find("%%Title: listing.c"), std::string::npos);
    // 150 rows at 9 pt on A4 with half-inch margins: three pages.
    const int pages = Count(all, "%%Page: ");
    EXPECT_EQ(pages, 3);
    // The expected operator is built as the PostScript shows it: each channel divided by 255 with
    // two decimals, so a red of 128 gives 0.50.
    const Color comment = FindScheme(viewer->Settings().LightScheme, false)->StyleColors[Comment];
    char colour[64];
    std::snprintf(colour, sizeof(colour), "%.2f %.2f %.2f setrgbcolor", GetRValue(comment) / 255.0,
                  GetGValue(comment) / 255.0, GetBValue(comment) / 255.0);
    EXPECT_NE(all.find(colour), std::string::npos) << colour;

    // The selection of two lines prints on one page.
    test::Inside(viewer->View).Select(test::Inside(*viewer).PlainDocument->LineStarts[3], test::Inside(*viewer).PlainDocument->LineStarts[5]);
    // Removes the first job's file, so the file read back holds only the selection job.
    DeleteFileW(output.c_str());
    EXPECT_EQ(PrintAnswering([](HWND dialog) {
                  // `BM_CLICK` is sent, so the Selection choice is already checked when the posted
                  // OK arrives.
                  SendMessageW(GetDlgItem(dialog, kSelectionButton), BM_CLICK, 0, 0);
                  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
              }),
              0);
    EXPECT_EQ(Count(test::SpooledJob(output), "%%Page: "), 1);
}

// A timer in the dialog destroys the host window (the dialog's owner) or just the plugin's.
TEST_F(PrintDialogTest, AWindowGoneDuringTheDialogAnswersOneAndFreesTheViewerOnce)
{
    ASSERT_TRUE(test::InstallTestPrinter(output));
    for (const bool wholeHost : {false, true}) {
        SCOPED_TRACE(wholeHost ? "host window" : "plugin window");
        if (wholeHost) {
            // A fresh viewer under a host of its own.
            test::ListerWindow other(400, 300);
            // A separate viewer and host, because destroying the owner must not take the fixture's
            // own host. `viewer` and `main` now refer to it.
            viewer = new CountedViewer;
            main = viewer->CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, other.Window());
            g_deleted = 0;
            const HWND otherHost = other.Window();
            EXPECT_EQ(PrintAnswering([otherHost](HWND dialog) {
                          DestroyWindow(otherHost);
                          // Destroying the owner can take the dialog with it, so OK is posted only
                          // if the dialog still exists.
                          if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                      }),
                      1);
        } else {
            const HWND plugin = main;
            EXPECT_EQ(PrintAnswering([plugin](HWND dialog) {
                          DestroyWindow(plugin);
                          PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                      }),
                      1);
        }
        // The viewer is already freed when `Print` returns. The second check, after pumping, shows
        // no later message frees it again.
        EXPECT_EQ(g_deleted, 1);
        test::PumpMessages();
        EXPECT_EQ(g_deleted, 1);
    }
}

// The dialog's own answers, through the host's export: only the user's Cancel is no failure.
TEST_F(PrintDialogTest, AFailedDialogAnswersOneAndTheUsersCancelZero)
{
    // A Cancel is told from a failure only where a printer exists.
    ASSERT_TRUE(test::InstallTestPrinter(output));
    // `chosen` is what the swapped-in dialog returns and `error` the code it reports. Only false
    // with error 0 counts as the user's Cancel and answers 0. "chosen without device names"
    // answers 1 because the lambda returns true yet fills in no device names.
    const struct {
        const char* name;
        bool chosen;
        DWORD error;
        int expected;
    } cases[] = {
        {"cancelled", false, 0, 0},
        {"no default printer", false, PDERR_NODEFAULTPRN, 1},
        {"no printer drivers", false, PDERR_NODEVICES, 1},
        {"not initialised", false, CDERR_INITIALIZATION, 1},
        {"chosen without device names", true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        DWORD flags = 0;
        HWND owner = nullptr;
        // Captures by reference, so each case records into its own locals. `shown` proves the
        // dialog was asked exactly once.
        SetPrintDialog([&](PRINTDLGW& dialog, DWORD& error) {
            ++shown;
            flags = dialog.Flags;
            owner = dialog.hwndOwner;
            error = c.error;
            return c.chosen;
        });
        EXPECT_EQ(ListPrintW(main, nullptr, nullptr, 0, nullptr), c.expected);
        // An empty function restores the real dialog for later cases and tests.
        SetPrintDialog({});
        EXPECT_EQ(shown, 1);
        // The dialog is owned by the host window, not the plugin's child window.
        EXPECT_EQ(owner, host.Window());
        // No selection: the dialog offers none.
        EXPECT_TRUE(flags & PD_NOSELECTION);
        EXPECT_TRUE(flags & PD_ENABLEPRINTHOOK);
        EXPECT_FALSE(flags & PD_RETURNDC);
    }
    // No failed dialog frees the viewer.
    EXPECT_EQ(g_deleted, 0);
}

// Without any printer a dialog that answers as a Cancel does (Wine shows a notice, then answers
// so) failed: 1. The test printer is installed again afterwards.
TEST_F(PrintDialogTest, ADialogWithoutAnyPrinterAnswersOne)
{
    ASSERT_TRUE(test::InstallTestPrinter(output));
    DWORD needed = 0, count = 0;
    // The first call, with no buffer, only learns the size needed. Level 4 fills `PRINTER_INFO_4W`
    // entries.
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> list(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, list.data(), needed, &needed,
                              &count));
    std::vector<std::wstring> names;
    for (DWORD i = 0; i < count; ++i) names.push_back(reinterpret_cast<const PRINTER_INFO_4W*>(list.data())[i].pPrinterName);
    // Skipped unless the test printer is the only one, since deleting it must leave the machine
    // with no printer at all.
    if (names != std::vector<std::wstring>{test::kTestPrinter}) GTEST_SKIP() << "printers besides the test's own";
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(test::kTestPrinter), &printer, &access));
    // The outcome is kept so the handle is closed before the assertion can end the test.
    const bool deleted = DeletePrinter(printer) != FALSE;
    ClosePrinter(printer);
    ASSERT_TRUE(deleted);
    // Answers as a Cancel does: false with error 0.
    SetPrintDialog([](PRINTDLGW&, DWORD& error) {
        error = 0;
        return false;
    });
    const int result = ListPrintW(main, nullptr, nullptr, 0, nullptr);
    SetPrintDialog({});
    // The printer is installed again before the result is checked, so later tests still have it.
    EXPECT_TRUE(test::InstallTestPrinter(output));
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace orlix
