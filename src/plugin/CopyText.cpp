#include "plugin/CopyText.h"

#include "view/WinHandles.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orlix {
namespace {

ClipboardAllocator& Allocator()
{
    static ClipboardAllocator allocator;
    return allocator;
}

ClipboardWriter& Writer()
{
    static ClipboardWriter writer;
    return writer;
}

bool WriteClipboard(HWND owner, HGLOBAL block)
{
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    // The clipboard owns the block once it is set; otherwise it is still the caller's.
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    return set;
}

}  // namespace

namespace {

// The clipboard form of a selection, handed to out in pieces: out.Append(text, count) and
// out.Repeat(c, count). Measured once and then written, so that a large copy is built in its
// final place without a second buffer.
template <class Out>
void ConvertSelection(std::wstring_view selected, bool startsAtLineStart, int tabWidth, Out& out)
{
    const bool convert = tabWidth > 0;
    bool lineStart = startsAtLineStart;
    const std::size_t n = selected.size();
    const wchar_t* text = selected.data();
    for (std::size_t i = 0; i < n;) {
        const wchar_t c = text[i];
        if (convert && lineStart && c == L' ') {
            std::size_t run = 0;
            while (i + run < n && text[i + run] == L' ') ++run;
            out.Repeat(L'\t', run / static_cast<std::size_t>(tabWidth));
            out.Repeat(L' ', run % static_cast<std::size_t>(tabWidth));
            i += run;
            lineStart = false;
            continue;
        }
        if (c == L'\n' || c == L'\r') {
            out.Append(L"\r\n", 2);
            i += (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') ? 2 : 1;
            lineStart = true;
            continue;
        }
        // Runs of ordinary characters are copied in one piece.
        std::size_t end = i + 1;
        while (end < n && text[end] != L'\n' && text[end] != L'\r') ++end;
        out.Append(text + i, end - i);
        i = end;
        lineStart = false;
    }
}

struct Measure {
    std::size_t Size = 0;
    void Append(const wchar_t*, std::size_t count) { Size += count; }
    void Repeat(wchar_t, std::size_t count) { Size += count; }
};

struct Write {
    wchar_t* At;
    void Append(const wchar_t* text, std::size_t count)
    {
        std::memcpy(At, text, count * sizeof(wchar_t));
        At += count;
    }
    void Repeat(wchar_t c, std::size_t count) { At = std::fill_n(At, count, c); }
};

std::size_t ConvertedSize(std::wstring_view selected, bool startsAtLineStart, int tabWidth)
{
    Measure measure;
    ConvertSelection(selected, startsAtLineStart, tabWidth, measure);
    return measure.Size;
}

// A movable block holding size characters and a terminating zero, filled by fill(first
// character); none when it cannot be had.
template <class Fill>
GlobalMemory FilledBlock(std::size_t size, const Fill& fill)
{
    const SIZE_T bytes = (size + 1) * sizeof(wchar_t);
    GlobalMemory block(Allocator() ? Allocator()(GMEM_MOVEABLE, bytes) : GlobalAlloc(GMEM_MOVEABLE, bytes));
    {
        const LockedMemory<wchar_t> text(block.Get());
        if (!text.Get()) return GlobalMemory();
        fill(text.Get());
        text.Get()[size] = 0;
    }
    return block;
}

// The clipboard owns the block once it is set; otherwise the block is freed here.
bool HandOver(HWND owner, GlobalMemory block)
{
    if (!block.Valid()) return false;
    const bool set = Writer() ? Writer()(owner, block.Get()) : WriteClipboard(owner, block.Get());
    if (set) block.Release();
    return set;
}

}  // namespace

std::wstring ClipboardText(std::wstring_view selected, bool startsAtLineStart, int tabWidth)
{
    std::wstring out(ConvertedSize(selected, startsAtLineStart, tabWidth), L'\0');
    Write write{out.data()};
    ConvertSelection(selected, startsAtLineStart, tabWidth, write);
    return out;
}

void SetClipboardAllocator(ClipboardAllocator allocator) { Allocator() = std::move(allocator); }

void SetClipboardWriter(ClipboardWriter writer) { Writer() = std::move(writer); }

bool CopyToClipboard(HWND owner, std::wstring_view selected, bool startsAtLineStart, int tabWidth, bool* noMemory)
{
    if (noMemory) *noMemory = false;
    if (selected.empty()) return false;
    const std::size_t size = ConvertedSize(selected, startsAtLineStart, tabWidth);
    GlobalMemory block = FilledBlock(size, [&](wchar_t* p) {
        Write write{p};
        ConvertSelection(selected, startsAtLineStart, tabWidth, write);
    });
    if (noMemory) *noMemory = !block.Valid();
    return HandOver(owner, std::move(block));
}

}  // namespace orlix
