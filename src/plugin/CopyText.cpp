#include "plugin/CopyText.h"

#include <cstring>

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

std::wstring ClipboardText(std::wstring_view selected, bool startsAtLineStart, int tabWidth)
{
    std::wstring out;
    out.reserve(selected.size() + selected.size() / 16);
    const bool convert = tabWidth > 0;
    bool lineStart = startsAtLineStart;
    const std::size_t n = selected.size();
    for (std::size_t i = 0; i < n;) {
        const wchar_t c = selected[i];
        if (convert && lineStart && c == L' ') {
            std::size_t run = 0;
            while (i + run < n && selected[i + run] == L' ') ++run;
            out.append(run / static_cast<std::size_t>(tabWidth), L'\t');
            out.append(run % static_cast<std::size_t>(tabWidth), L' ');
            i += run;
            lineStart = false;
            continue;
        }
        if (c == L'\n' || c == L'\r') {
            out += L"\r\n";
            i += (c == L'\r' && i + 1 < n && selected[i + 1] == L'\n') ? 2 : 1;
            lineStart = true;
            continue;
        }
        // Runs of ordinary characters are copied in one piece.
        std::size_t end = i + 1;
        while (end < n && selected[end] != L'\n' && selected[end] != L'\r') ++end;
        out.append(selected.substr(i, end - i));
        i = end;
        lineStart = false;
    }
    return out;
}

void SetClipboardAllocator(ClipboardAllocator allocator) { Allocator() = std::move(allocator); }

void SetClipboardWriter(ClipboardWriter writer) { Writer() = std::move(writer); }

bool SetClipboardText(HWND owner, std::wstring_view text)
{
    if (text.empty()) return false;
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = Allocator() ? Allocator()(GMEM_MOVEABLE, bytes) : GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(p)[text.size()] = 0;
    GlobalUnlock(block);
    const bool set = Writer() ? Writer()(owner, block) : WriteClipboard(owner, block);
    if (!set) GlobalFree(block);
    return set;
}

}  // namespace orlix
