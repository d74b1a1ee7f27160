#pragma once
// Printing the shown text: the print dialog, the job handed to its worker thread, and the page
// layout. The job owns what it prints, taken on the interface thread when it is made: the shown
// Document, Lang and light Scheme, which nobody changes once shared, and copies of the rest. The
// worker reads the job alone, so the viewer stays free to load another file, change its fonts or
// reload the definitions meanwhile. The job measures the cells of the rows it prints and of the
// pages it counts with a glyph-width cache of its own, bound to a copy of the font the shared one
// measured with when the job was made: a zoom or another viewer's rebind during the job changes
// none of its measures. Shrinking reads the Document's widest line, measured when it was shown.

#include "defs/Lang.h"
#include "defs/Scheme.h"
#include "engine/Document.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/PrintTarget.h"

#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orlix {

// The host's print flags: bit 0 wraps long lines; bits 0-1 equal to 2 shrink the font so the
// widest line fits.
inline constexpr int kPrintWrap = 1;
inline constexpr int kPrintShrinkMask = 3;
inline constexpr int kPrintShrink = 2;

// Margins in thousandths of an inch: this much when the host gives none or any is out of range.
inline constexpr int kDefaultPrintMargin = 500;
inline constexpr int kMaxPrintMargin = 3000;

// Font sizes in tenths of a point: the start, and the floor that shrinking stops at.
inline constexpr int kPrintFontSize = 90;
inline constexpr int kMinPrintFontSize = 40;

struct PrintJob {
    // Taken on the interface thread when the job is made.
    std::shared_ptr<const Document> Text;
    LangPtr Language;            // with its link rules, resolved when it was loaded
    SchemePtr Colors;            // the light variant of the viewer's scheme
    std::wstring FontFace;       // installed, else the fallback
    int TabWidth = kDefaultTabWidth;
    int GutterCells = 0;         // 0 without line numbers
    std::wstring DocumentName;   // the shown file's name
    std::unique_ptr<GlyphWidthCache> Measures;  // never null

    std::unique_ptr<PrintTarget> Printer;  // released by PrintPages
    int Flags = 0;
    RECT Margins{};              // as the host passed them; zero when absent
    bool MarginsGiven = false;
    std::uint64_t SelectionStart = 0;  // both 0: the whole text
    std::uint64_t SelectionEnd = 0;

    std::atomic<bool> Stop{false};  // Esc, or the viewer's window went: no more pages
    std::atomic<int> Result{1};     // PrintPages' answer, 1 until the worker sets it
    bool OutOfMemory = false;       // set by the worker before its answer; read once it has ended
    // The page being printed (1-based, 0 before the first) and the pages in all, for the
    // status bar; the worker writes them.
    std::atomic<int> Page{0};
    std::atomic<int> Pages{0};
};

// The worker's body: Viewer::PrintPages on the job, its result stored in the job.
DWORD WINAPI PrintThreadProc(void* job);

// The print dialog's hook: leaves every message to the dialog.
UINT_PTR CALLBACK PrintHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the print dialog: true when a printer was chosen, else false with the dialog's extended
// error in error (0 when the user cancelled). PrintDlgW unless replaced (tests make it fail as
// it does without a printer); empty restores it.
using PrintDialogProc = std::function<bool(PRINTDLGW& dialog, DWORD& error)>;
void SetPrintDialog(PrintDialogProc dialog);

}  // namespace orlix
