#include "defs/LangChoice.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "plugin/WorkerPump.h"
#include "uilang/FilePaths.h"
#include "view/ViewTestSeams.h"
#include "view/UiResources.h"
#include "view/WinHandles.h"

#include <cderr.h>
#include <winspool.h>

#include <algorithm>
#include <new>

namespace orlix {

namespace {

// How often the status bar's page number may change while a job runs.
constexpr ULONGLONG kProgressIntervalMs = 250;
// The printer face when the editor's is not installed.
constexpr wchar_t kFallbackPrintFace[] = L"Consolas";

// The DC of the printer that the dialog chose; none when none can be made.
PrinterDc CreatePrinterDc(HGLOBAL devNames, HGLOBAL devMode)
{
    const LockedMemory<DEVNAMES> names(devNames);
    if (!names.Get()) return PrinterDc();
    const auto* device = reinterpret_cast<const wchar_t*>(names.Get()) + names.Get()->wDeviceOffset;
    const LockedMemory<DEVMODEW> mode(devMode);
    return PrinterDc(CreateDCW(L"WINSPOOL", device, nullptr, mode.Get()));
}

PrintDialogProc& Dialog()
{
    static PrintDialogProc dialog;
    return dialog;
}

// Any printer, local or connected, that the dialog could offer.
bool PrinterInstalled()
{
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

bool ShowPrintDialog(PRINTDLGW& dialog, DWORD& error)
{
    bool chosen = false;
    if (Dialog()) {
        chosen = Dialog()(dialog, error);
    } else {
        chosen = PrintDlgW(&dialog) != FALSE;
        error = chosen ? 0 : CommDlgExtendedError();
    }
    // Without a printer Wine tells the user so and then answers as a Cancel does.
    if (!chosen && error == 0 && !PrinterInstalled()) error = PDERR_NODEFAULTPRN;
    return chosen;
}

}  // namespace

UINT_PTR CALLBACK PrintHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

void SetPrintDialog(PrintDialogProc dialog) { Dialog() = std::move(dialog); }

std::unique_ptr<PrintJob> Viewer::MakePrintJob(std::unique_ptr<PrintTarget> printer, int flags, const RECT* margins,
                                               std::uint64_t selectionStart, std::uint64_t selectionEnd)
{
    auto job = std::make_unique<PrintJob>();
    job->Text = FormattedOrPlainShared();
    const Document& doc = *job->Text;
    job->Language = LangOrPlainText();
    job->Colors = ChosenScheme(false);
    job->FontFace = FontExists(Ui.FontName) ? Ui.FontName : kFallbackPrintFace;
    job->TabWidth = TabWidthFor(job->Language.get(), TabWidth);
    job->GutterCells = PrintLineNumbers ? DecimalDigits(doc.LineCount()) + 1 : 0;
    job->DocumentName = FileNameOf(FilePath);
    job->Measures = GlyphWidthCache::Instance().Detached();
    job->Printer = std::move(printer);
    job->Flags = flags;
    job->MarginsGiven = margins != nullptr;
    if (margins) job->Margins = *margins;
    // A selection made before the dialog may reach past a text loaded since.
    const std::uint64_t size = doc.Text.size();
    job->SelectionStart = std::min(selectionStart, size);
    job->SelectionEnd = std::min(selectionEnd, size);
    FaultPoint(FaultSite::Build);
    return job;
}

int Viewer::PrintTo(std::unique_ptr<PrintTarget> printer, int flags, const RECT* margins, std::uint64_t selectionStart,
                    std::uint64_t selectionEnd)
{
    ClearMemoryNotice();
    std::unique_ptr<PrintJob> job;
    try {
        job = MakePrintJob(std::move(printer), flags, margins, selectionStart, selectionEnd);
    } catch (const std::bad_alloc&) {
        ShowMemoryNotice();
        return 1;
    } catch (...) {
        return 1;
    }
    BusyScope busy(*this);
    const int result = RunJob(*job, busy);
    if (busy.DeletePending()) return 1;
    if (job->OutOfMemory) ShowMemoryNotice();
    return result;
}

int Viewer::RunJob(PrintJob& job, const BusyScope& busy)
{
    WorkerThread thread(CreateThread(nullptr, 0, &PrintThreadProc, &job, 0, nullptr));
    if (!thread.Valid()) return 1;  // the job's end deletes the printer's DC
    // The interface thread paints and answers while the job prints: it goes first.
    SetThreadPriority(thread.Get(), THREAD_PRIORITY_BELOW_NORMAL);

    // Nothing below may throw before the worker is joined: it uses the job.
    bool byUser = false;
    PumpHooks hooks;
    hooks.EscapeWindow = MainWindow();
    hooks.OnEscape = [&] {
        byUser = true;
        job.Stop.store(true);
    };
    // At once, not after the queue is drained: the worker would print on meanwhile.
    hooks.AfterMessage = [&] {
        if (busy.DeletePending()) job.Stop.store(true);
    };
    ULONGLONG shownAt = 0;
    hooks.OnTick = [&] {
        if (busy.DeletePending() || job.Stop.load()) return;
        const int page = job.Page.load();
        // The first page at once, then a few times a second: each change repaints the bars.
        const ULONGLONG now = GetTickCount64();
        if (page < 1 || (shownAt != 0 && now - shownAt < kProgressIntervalMs)) return;
        shownAt = now;
        StatusActivity progress;
        progress.What = StatusActivity::Kind::Printing;
        progress.Page = page;
        progress.Pages = std::max(page, job.Pages.load());
        ShowActivity(progress);
    };
    if (StatusBarActivity.IsPrint()) ShowActivity({});
    PumpUntilEnded(thread.Get(), hooks);
    const int result = job.Result.load();
    if (!busy.DeletePending()) {
        StatusActivity end;
        // A job stopped by the user never counts as printed.
        if (byUser) end.What = StatusActivity::Kind::PrintStopped;
        ShowActivity(end);
    }
    return byUser ? 1 : result;
}

namespace {

// The dialog, then the job on the printer it chose.
int DialogAndJob(Viewer& viewer, int flags, const RECT* margins, BoxScope& box)
{
    std::uint64_t selectionStart = viewer.View.SelectionStart();
    std::uint64_t selectionEnd = viewer.View.SelectionEnd();

    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = viewer.MainWindow() ? GetAncestor(viewer.MainWindow(), GA_ROOT) : nullptr;
    dialog.Flags = PD_NOPAGENUMS | PD_ENABLEPRINTHOOK | PD_USEDEVMODECOPIESANDCOLLATE;
    if (selectionStart == selectionEnd) dialog.Flags |= PD_NOSELECTION;
    dialog.nCopies = 1;
    dialog.lpfnPrintHook = &PrintHook;
    DWORD error = 0;
    const bool chosen = ShowPrintDialog(dialog, error);
    box.Close();
    const GlobalMemory devMode(dialog.hDevMode);
    const GlobalMemory devNames(dialog.hDevNames);
    if (box.DeletePending()) return 1;
    // The user's Cancel prints nothing and is no failure; a dialog that could not be shown (no
    // printer installed) is one.
    if (!chosen) return error ? 1 : 0;
    PrinterDc dc = CreatePrinterDc(devNames.Get(), devMode.Get());
    if (!dc.Valid()) return 1;
    std::unique_ptr<PrintTarget> target;
    try {
        target = MakePrinterTarget(std::move(dc));
    } catch (...) {
        return 1;  // the DC went with its owner
    }
    if (!(dialog.Flags & PD_SELECTION)) selectionStart = selectionEnd = 0;
    return viewer.PrintTo(std::move(target), flags, margins, selectionStart, selectionEnd);
}

}  // namespace

int Viewer::Print(int flags, const RECT* margins)
{
    BoxScope box(*this, BoxKind::SystemBox);
    if (!box.Taken()) return 1;
    const int result = DialogAndJob(*this, flags, margins, box);
    return box.DeletePending() ? 1 : result;
}

}  // namespace orlix
