// Running out of memory in an operation that builds what the viewer is to show: every step of
// every such operation fails in turn, and the viewer goes on showing exactly what it showed, with
// the memory notice; without a failure the operation is done and the notice goes.
#include "FaultScope.h"
#include "RecordingPrintTarget.h"
#include "TestFiles.h"
#include "ViewerWindowFixture.h"

#include "plugin/CopyText.h"
#include "plugin/Settings.h"
#include "uilang/UiText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

// More steps than any operation has: a loop that reaches it has lost its way.
constexpr int kMaxSteps = 20;

// Everything a user sees of the shown text, and the settings the operations change.
struct Shown {
    std::wstring Text;
    std::vector<std::uint32_t> LineStarts;
    std::vector<LineState> LineStates;
    std::int32_t WidestLine = 0;
    std::wstring PlainText;
    std::vector<std::uint32_t> PlainStarts;
    bool FormattedBuilt = false;
    std::wstring Encoding;
    LangPtr Lang;
    std::int32_t CodePage = 0;
    std::int32_t TopLine = 0;
    std::int32_t Rows = 0;
    std::int32_t TabWidth = 0, Zoom = 0, DrawnSize = 0, CellWidth = 0;
    bool Formatted = false, Wrap = false;
    std::int32_t SavedTabWidth = 0, SavedZoom = 0, SavedFormatted = 0, SavedWrap = 0;
    std::wstring Left, Right;  // the status texts
    bool operator==(const Shown&) const = default;
};

Shown Snapshot(Viewer& v)
{
    const Document& shown = v.FormattedOrPlain();
    const Document& plain = *Inside(v).PlainDocument;
    EXPECT_EQ(Inside(v.View).Doc, &shown);
    return Shown{shown.Text,
                 shown.LineStarts,
                 shown.LineStates,
                 shown.WidestLine,
                 plain.Text,
                 plain.LineStarts,
                 Inside(v).FormattedBuilt,
                 Inside(v).EncodingName,
                 v.ActiveLang,
                 Inside(v).ChosenCodePage,
                 v.View.TopLine(),
                 v.View.RowCount(),
                 v.Settings().TabWidth,
                 v.Settings().Zoom,
                 v.Ui.EffectiveFontSize,
                 v.Ui.CellWidth,
                 v.Settings().Formatted,
                 v.Settings().Wrap,
                 ReadIntSetting(SettingId::TabWidth),
                 ReadIntSetting(SettingId::Zoom),
                 ReadIntSetting(SettingId::Formatted),
                 ReadIntSetting(SettingId::Wrap),
                 v.LeftStatusText(),
                 v.RightStatusText()};
}

// What a test tells apart when two snapshots differ.
std::string Differences(const Shown& a, const Shown& b)
{
    std::string out;
    const auto note = [&out](bool same, const char* what) {
        if (!same) out += std::string(" ") + what;
    };
    note(a.Text == b.Text, "text");
    note(a.LineStarts == b.LineStarts, "line-starts");
    note(a.LineStates == b.LineStates, "line-states");
    note(a.WidestLine == b.WidestLine, "widest");
    note(a.PlainText == b.PlainText, "plain-text");
    note(a.PlainStarts == b.PlainStarts, "plain-starts");
    note(a.FormattedBuilt == b.FormattedBuilt, "formatted-built");
    note(a.Encoding == b.Encoding, "encoding");
    note(a.Lang == b.Lang, "lang");
    note(a.CodePage == b.CodePage, "code-page");
    note(a.TopLine == b.TopLine, "top-line");
    note(a.Rows == b.Rows, "rows");
    note(a.TabWidth == b.TabWidth && a.SavedTabWidth == b.SavedTabWidth, "tab-width");
    note(a.Zoom == b.Zoom && a.SavedZoom == b.SavedZoom && a.DrawnSize == b.DrawnSize && a.CellWidth == b.CellWidth,
         "zoom");
    note(a.Formatted == b.Formatted && a.SavedFormatted == b.SavedFormatted, "formatted");
    note(a.Wrap == b.Wrap && a.SavedWrap == b.SavedWrap, "wrap");
    note(a.Left == b.Left && a.Right == b.Right, "status");
    return out;
}

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// JSON of more than one decoding block, with characters whose widths depend on the font and
// that read differently in code page 1252.
std::wstring JsonText()
{
    return L"[\n" + Lines(4000, [](int i) { return L"{\"k\":" + std::to_wstring(i) + L",\"v\":\"\u00e9\u4e2d\"},"; }) +
           L"{}]\n";
}

std::wstring NoticeText() { return UiText(L"Nicht genug Arbeitsspeicher", L"Not enough memory"); }

bool NoticeShown(const Viewer& v) { return v.MemoryNoticeShown() && v.LeftStatusText().rfind(NoticeText(), 0) == 0; }

// The viewer of a test: the JSON text from a file on disk, shown scrolled down, formatted and
// wrapped or neither.
class OutOfMemoryViewer {
public:
    explicit OutOfMemoryViewer(bool formattedAndWrapped) : f_(800, 600)
    {
        EXPECT_TRUE(f_.created);
        const std::wstring path = f_.Settings().Folder().Write(L"data.json", Utf8(JsonText()));
        Viewer& v = *f_.viewer;
        v.SetFile(MakeLoadedFile(JsonText(), JsonLang(), L"UTF-8"), path);
        if (formattedAndWrapped) {
            v.SetFormatted(true);
            v.SetWrap(true);
        }
        f_.Pump();
        v.View.ScrollToLine(120);
        EXPECT_EQ(v.FormattedShown(), formattedAndWrapped);
        EXPECT_GT(v.View.TopLine(), 0);
    }
    Viewer& V() { return *f_.viewer; }
    ViewerWindowFixture& Fixture() { return f_; }

private:
    ViewerWindowFixture f_;
};

struct Operation {
    const char* Name;
    std::function<void(Viewer&)> Run;
    // The operation took effect on the state before it.
    std::function<bool(Viewer&, const Shown&)> Done;
    // It builds something also from the formatted and wrapped view (turning wrap off only frees).
    bool BuildsWhenWrapped = true;
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"tab width", [](Viewer& v) { v.Run(CommandId::TabWidth2); },
         [](Viewer& v, const Shown&) { return v.Settings().TabWidth == 2 && ReadIntSetting(SettingId::TabWidth) == 2; }},
        {"language", [](Viewer& v) { v.SetLang(JsonLang()); },
         [](Viewer& v, const Shown& before) { return v.ActiveLang != before.Lang; }},
        {"code page", [](Viewer& v) { v.ReloadWithCodePage(1252); },
         [](Viewer& v, const Shown&) {
             return Inside(v).ChosenCodePage == 1252 && Inside(v).EncodingName != L"UTF-8" &&
                    Inside(v).PlainDocument->Text.find(L"\u00c3\u00a9") != std::wstring::npos;
         }},
        {"formatted view", [](Viewer& v) { v.SetFormatted(!v.Settings().Formatted); },
         [](Viewer& v, const Shown& before) {
             return v.Settings().Formatted != before.Formatted && v.FormattedShown() == v.Settings().Formatted &&
                    ReadIntSetting(SettingId::Formatted) == int(v.Settings().Formatted);
         }},
        {"zoom", [](Viewer& v) { v.SetZoom(v.Settings().Zoom + kZoomStepPercent); },
         [](Viewer& v, const Shown& before) {
             return v.Settings().Zoom == before.Zoom + kZoomStepPercent && ReadIntSetting(SettingId::Zoom) == v.Settings().Zoom &&
                    v.Ui.EffectiveFontSize != before.DrawnSize;
         }},
        {"wrap", [](Viewer& v) { v.SetWrap(!v.Settings().Wrap); },
         [](Viewer& v, const Shown& before) {
             return v.Settings().Wrap != before.Wrap && ReadIntSetting(SettingId::Wrap) == int(v.Settings().Wrap);
         },
         false},
    };
    return operations;
}

TEST(OutOfMemory, EachStepOfEachOperationKeepsWhatIsShown)
{
    for (const bool formattedAndWrapped : {false, true}) {
        for (const Operation& op : Operations()) {
            SCOPED_TRACE(std::string(op.Name) + (formattedAndWrapped ? ", formatted and wrapped" : ", plain"));
            OutOfMemoryViewer viewer(formattedAndWrapped);
            Viewer& v = viewer.V();
            const Shown before = Snapshot(v);
            int step = 1;
            for (; step <= kMaxSteps; ++step) {
                FaultScope fault(FaultSite::Build, step);
                op.Run(v);
                viewer.Fixture().Pump();
                if (!fault.Hit()) break;
                EXPECT_TRUE(NoticeShown(v)) << "step " << step;
                EXPECT_FALSE(op.Done(v, before)) << "step " << step;
                Shown after = Snapshot(v);
                EXPECT_EQ(after.Left, NoticeText() + kStatusSeparator + before.Left) << "step " << step;
                after.Left = before.Left;
                EXPECT_EQ(after, before) << "step " << step << ":" << Differences(after, before);
            }
            // Every operation has a step that can fail, and with none failing it is done.
            if (!formattedAndWrapped || op.BuildsWhenWrapped) {
                EXPECT_GT(step, 1);
            }
            ASSERT_LE(step, kMaxSteps);
            EXPECT_TRUE(op.Done(v, before));
            EXPECT_FALSE(v.MemoryNoticeShown());
        }
    }
}

TEST(OutOfMemory, TheNextFileIsShownOrTheFormerOneStays)
{
    OutOfMemoryViewer viewer(true);
    Viewer& v = viewer.V();
    const Shown before = Snapshot(v);
    const std::wstring next = L"{\"next\": [1, 2, 3]}\n";
    const std::wstring nextPath = L"C:\\test\\next.json";
    // Before the new file is shown: SetFile throws (the export answers 1, and the host shows the
    // file its own way) and nothing changes.
    struct Case {
        FaultSite site;
        int step;
    };
    for (const Case& c : {Case{FaultSite::SetFile, 1}, Case{FaultSite::Build, 1}}) {
        FaultScope fault(c.site, c.step);
        EXPECT_THROW(v.SetFile(MakeLoadedFile(next, JsonLang()), nextPath), std::bad_alloc);
        EXPECT_TRUE(fault.Hit());
        viewer.Fixture().Pump();
        const Shown after = Snapshot(v);
        EXPECT_EQ(after, before) << Differences(after, before);
        EXPECT_FALSE(v.MemoryNoticeShown());
    }
    // Its formatted view is made once the former file has gone: without room for it the new file
    // shows plain, with the notice, and the setting stays on.
    int step = 2;
    for (; step <= kMaxSteps; ++step) {
        FaultScope fault(FaultSite::Build, step);
        v.SetFile(MakeLoadedFile(next, JsonLang()), nextPath);
        viewer.Fixture().Pump();
        if (!fault.Hit()) break;
        EXPECT_EQ(Inside(v).FilePath, nextPath);
        EXPECT_EQ(v.FormattedOrPlain().Text, next);
        EXPECT_EQ(Inside(v.View).Doc, Inside(v).PlainDocument.get());
        EXPECT_FALSE(Inside(v).FormattedBuilt);
        EXPECT_TRUE(v.Settings().Formatted);
        EXPECT_TRUE(NoticeShown(v)) << step;
    }
    EXPECT_GT(step, 2);
    ASSERT_LE(step, kMaxSteps);
    EXPECT_TRUE(v.FormattedShown());
    EXPECT_FALSE(v.MemoryNoticeShown());
}

TEST(OutOfMemory, APrintJobWithoutMemoryFailsWithTheNotice)
{
    OutOfMemoryViewer viewer(false);
    Viewer& v = viewer.V();
    const Shown before = Snapshot(v);
    const std::uint64_t end = Inside(v).PlainDocument->LineStarts[60];
    const auto print = [&v, end] {
        auto record = std::make_shared<PrintRecord>();
        auto target = std::make_unique<RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
        target->KeepTexts = false;
        return v.PrintTo(std::move(target), 0, nullptr, 0, end);
    };
    // The job, made on this thread, and the buffers of the first and of a later line, made on
    // the job's worker.
    for (const int step : {1, 2, 40}) {
        FaultScope fault(FaultSite::Build, step);
        EXPECT_EQ(print(), 1) << step;
        EXPECT_TRUE(fault.Hit()) << step;
        EXPECT_TRUE(NoticeShown(v)) << step;
        Shown after = Snapshot(v);
        after.Left = before.Left;
        EXPECT_EQ(after, before) << step << ":" << Differences(after, before);
    }
    EXPECT_EQ(print(), 0);
    EXPECT_FALSE(v.MemoryNoticeShown());
}

TEST(OutOfMemory, ACopyWithoutMemoryLeavesTheClipboardAndTellsSo)
{
    OutOfMemoryViewer viewer(false);
    Viewer& v = viewer.V();
    static std::size_t handed = 0;
    handed = 0;
    SetClipboardWriter([](HWND, HGLOBAL block) {
        handed = GlobalSize(block);
        return false;  // the test's own: the block goes back to the copy, which frees it
    });
    v.View.SelectAll();
    const Shown before = Snapshot(v);
    SetClipboardAllocator([](UINT, SIZE_T) -> HGLOBAL { return nullptr; });
    v.CopySelection();
    SetClipboardAllocator({});
    EXPECT_EQ(handed, 0u);
    EXPECT_TRUE(NoticeShown(v));
    Shown after = Snapshot(v);
    after.Left = before.Left;
    EXPECT_EQ(after, before) << Differences(after, before);

    v.CopySelection();
    SetClipboardWriter({});
    EXPECT_GT(handed, Inside(v).PlainDocument->Text.size() * sizeof(wchar_t));
    EXPECT_FALSE(v.MemoryNoticeShown());
}

}  // namespace
}  // namespace orlix::test
