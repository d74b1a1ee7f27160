/*
 * Wraps a printer device context in the PrintTarget interface: MakePrinterTarget moves the
 * PrinterDc into a PrinterTarget, which keeps its raw HDC alongside and forwards each metric,
 * document, page and drawing call directly to GDI.
 */
#include "plugin/PrintTarget.h"

#include <utility>

namespace orlix {

namespace {

class PrinterTarget final : public PrintTarget {
public:
    // owner_ is declared before dc_, so it is initialised first and dc_ reads the moved-in handle
    // rather than the emptied argument.
    explicit PrinterTarget(PrinterDc dc) noexcept : owner_(std::move(dc)), dc_(owner_.Get()) {}
    PrinterTarget(const PrinterTarget&) = delete;
    PrinterTarget& operator=(const PrinterTarget&) = delete;

    PrinterMetrics Metrics() override
    {
        PrinterMetrics m;
        m.DpiX = GetDeviceCaps(dc_, LOGPIXELSX);
        m.DpiY = GetDeviceCaps(dc_, LOGPIXELSY);
        m.Width = GetDeviceCaps(dc_, HORZRES);
        m.Height = GetDeviceCaps(dc_, VERTRES);
        m.OffsetX = GetDeviceCaps(dc_, PHYSICALOFFSETX);
        m.OffsetY = GetDeviceCaps(dc_, PHYSICALOFFSETY);
        return m;
    }
    HDC Dc() override { return dc_; }
    int StartDocument(const wchar_t* name) override
    {
        DOCINFOW info{};
        // Only the size and name are set; the zeroed rest leaves no output file or datatype.
        info.cbSize = sizeof(info);
        info.lpszDocName = name;
        return StartDocW(dc_, &info);
    }
    int StartPage() override { return ::StartPage(dc_); }
    int EndPage() override { return ::EndPage(dc_); }
    int EndDocument() override { return EndDoc(dc_); }
    void AbortDocument() override { AbortDoc(dc_); }
    void DrawRun(int x, int y, const wchar_t* text, int count, const int* advances) override
    {
        // With no options and no rectangle the run is neither clipped nor drawn on an opaque
        // background.
        ExtTextOutW(dc_, x, y, 0, nullptr, text, static_cast<UINT>(count), advances);
    }
    void DrawNumber(const RECT& box, const wchar_t* text, int count) override
    {
        // DrawTextW takes a writable rectangle, so the caller's const box is copied.
        RECT r = box;
        DrawTextW(dc_, text, count, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }

private:
    PrinterDc owner_;
    HDC dc_;
};

}  // namespace

std::unique_ptr<PrintTarget> MakePrinterTarget(PrinterDc printer)
{
    return std::make_unique<PrinterTarget>(std::move(printer));
}

}  // namespace orlix
