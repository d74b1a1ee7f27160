#pragma once
// A printer stand-in: metrics of the test's choice, a memory DC to measure and draw on, and a
// record of every document and page call and of every text drawn, with its page, place, colour,
// font and thread. With Pixels set each page is drawn into a DIB section of the printable area
// and kept. A call can be made to fail, as a spooler cancel does.

#include "plugin/PrintTarget.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlix::test {

struct PrintedText {
    int Page = 0;  // 1-based
    bool Number = false;
    int X = 0, Y = 0;
    RECT Box{};    // of a number
    std::wstring Text;
    std::vector<int> Advances;
    COLORREF Color = 0;
    LOGFONTW Font{};
    DWORD Thread = 0;
};

struct PrintRecord {
    std::vector<std::wstring> Calls;  // "StartDoc", "StartPage", "EndPage", "EndDoc", "AbortDoc"
    std::wstring DocumentName;
    std::vector<PrintedText> Texts;
    int Pages = 0;
    std::uint64_t Characters = 0;  // drawn, also when texts are not kept
    std::uint64_t Runs = 0;
    DWORD Thread = 0;  // of the last call
};

class RecordingPrintTarget final : public PrintTarget {
public:
    RecordingPrintTarget(std::shared_ptr<PrintRecord> record, PrinterMetrics metrics)
        : record_(std::move(record)), metrics_(metrics), dc_(CreateCompatibleDC(nullptr))
    {
    }
    ~RecordingPrintTarget() override
    {
        DropPage();
        DeleteDC(dc_);
    }
    RecordingPrintTarget(const RecordingPrintTarget&) = delete;
    RecordingPrintTarget& operator=(const RecordingPrintTarget&) = delete;

    bool KeepTexts = true;
    bool Pixels = false;
    // The call of this name fails at its n-th time (1-based); 0: never.
    std::wstring FailCall;
    int FailAt = 0;
    // When set, each StartPage first sets Reached (when given) and waits for Gate: the test
    // decides when the job goes on. A gate still shut after a minute is recorded as the call
    // "GateShut" and let go, so that a broken test fails instead of hanging.
    HANDLE Gate = nullptr;
    HANDLE Reached = nullptr;
    // Pixels of each finished page, top-down, 0x00RRGGBB, when Pixels is set.
    std::shared_ptr<std::vector<std::vector<std::uint32_t>>> PagePixels =
        std::make_shared<std::vector<std::vector<std::uint32_t>>>();

    PrinterMetrics Metrics() override { return metrics_; }
    HDC Dc() override { return dc_; }
    int StartDocument(const wchar_t* name) override
    {
        record_->DocumentName = name ? name : L"";
        return Call(L"StartDoc");
    }
    int StartPage() override
    {
        if (Gate) {
            if (Reached) SetEvent(Reached);
            if (WaitForSingleObject(Gate, 60000) != WAIT_OBJECT_0) record_->Calls.push_back(L"GateShut");
        }
        const int answer = Call(L"StartPage");
        if (answer > 0) {
            ++record_->Pages;
            if (Pixels) NewPage();
        }
        return answer;
    }
    int EndPage() override
    {
        if (Pixels && bits_) {
            GdiFlush();
            PagePixels->emplace_back(bits_, bits_ + std::size_t(metrics_.Width) * metrics_.Height);
        }
        DropPage();
        return Call(L"EndPage");
    }
    int EndDocument() override { return Call(L"EndDoc"); }
    void AbortDocument() override { Call(L"AbortDoc"); }
    void DrawRun(int x, int y, const wchar_t* text, int count, const int* advances) override
    {
        ++record_->Runs;
        record_->Characters += static_cast<std::uint64_t>(count);
        if (Pixels) ExtTextOutW(dc_, x, y, 0, nullptr, text, static_cast<UINT>(count), advances);
        if (!KeepTexts) return;
        PrintedText t = Describe();
        t.X = x;
        t.Y = y;
        t.Text.assign(text, static_cast<std::size_t>(count));
        t.Advances.assign(advances, advances + count);
        record_->Texts.push_back(std::move(t));
    }
    void DrawNumber(const RECT& box, const wchar_t* text, int count) override
    {
        if (Pixels) {
            RECT r = box;
            DrawTextW(dc_, text, count, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (!KeepTexts) return;
        PrintedText t = Describe();
        t.Number = true;
        t.Box = box;
        t.X = box.left;
        t.Y = box.top;
        t.Text.assign(text, static_cast<std::size_t>(count));
        record_->Texts.push_back(std::move(t));
    }

private:
    int Call(const wchar_t* name)
    {
        record_->Thread = GetCurrentThreadId();
        record_->Calls.push_back(name);
        if (FailCall == name && --FailAt == 0) return 0;
        return 1;
    }
    PrintedText Describe() const
    {
        PrintedText t;
        t.Page = record_->Pages;
        t.Color = GetTextColor(dc_);
        GetObjectW(GetCurrentObject(dc_, OBJ_FONT), sizeof(t.Font), &t.Font);
        t.Thread = GetCurrentThreadId();
        return t;
    }
    void NewPage()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = metrics_.Width;
        info.bmiHeader.biHeight = -metrics_.Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        page_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!page_) return;
        bits_ = static_cast<std::uint32_t*>(bits);
        std::fill(bits_, bits_ + std::size_t(metrics_.Width) * metrics_.Height, 0x00FFFFFFu);
        previous_ = SelectObject(dc_, page_);
    }
    void DropPage()
    {
        if (!page_) return;
        SelectObject(dc_, previous_);
        DeleteObject(page_);
        page_ = nullptr;
        bits_ = nullptr;
    }

    std::shared_ptr<PrintRecord> record_;
    PrinterMetrics metrics_;
    HDC dc_;
    HBITMAP page_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

}  // namespace orlix::test
