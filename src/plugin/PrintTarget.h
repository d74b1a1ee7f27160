#pragma once
// Where printed pages go: the printer's device context with its document and page calls, or a
// stand-in that tests and the benchmark put in its place. The renderer draws on Dc() (fonts,
// colours, text) and calls nothing else of the printer; the target is used by one thread at a
// time, the print worker once the job has started.

#include "view/WinHandles.h"

#include <windows.h>

#include <memory>

namespace orlix {

// What the renderer reads of the printer, in device pixels.
struct PrinterMetrics {
    int DpiX = 0;
    int DpiY = 0;
    int Width = 0;    // the printable area
    int Height = 0;
    int OffsetX = 0;  // of the printable area from the paper's edge
    int OffsetY = 0;
};

class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    virtual PrinterMetrics Metrics() = 0;
    // The DC that fonts are selected into and text is drawn on.
    virtual HDC Dc() = 0;
    // The system's answers: above 0 on success.
    virtual int StartDocument(const wchar_t* name) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDocument() = 0;
    virtual void AbortDocument() = 0;
    // One run of characters at (x, y), each advancing by its entry of advances.
    virtual void DrawRun(int x, int y, const wchar_t* text, int count, const int* advances) = 0;
    // A line number, right-aligned in box on one line, without prefix processing.
    virtual void DrawNumber(const RECT& box, const wchar_t* text, int count) = 0;
};

// The printer's device context, deleted with the target.
std::unique_ptr<PrintTarget> MakePrinterTarget(PrinterDc printer);

}  // namespace orlix
