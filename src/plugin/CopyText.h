#pragma once
// Copied text: CR LF line ends, and leading spaces turned into tabs for formatted text of a
// tab indent style; and the clipboard write that never loses the old content on a failure.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace orlix {

// The clipboard form of a selection. With tabWidth above 0 the spaces at the start of each line
// become tabs (run / tabWidth of them, then run % tabWidth spaces); the first line counts as
// starting a line only when startsAtLineStart. Every CR LF, lone CR and lone LF becomes CR LF.
std::wstring ClipboardText(std::wstring_view selected, bool startsAtLineStart, int tabWidth);

// Puts ClipboardText (selected, startsAtLineStart, tabWidth) on the clipboard as CF_UNICODETEXT
// for owner, converted straight into the clipboard's block. The block is allocated and filled
// before the clipboard is opened and emptied, so a failed allocation leaves the old content;
// empty text leaves it too. False when nothing was set; noMemory, when given, then tells whether
// the block could not be had.
bool CopyToClipboard(HWND owner, std::wstring_view selected, bool startsAtLineStart, int tabWidth,
                     bool* noMemory = nullptr);

// Replaces GlobalAlloc for the clipboard block (tests make it fail); empty restores it.
using ClipboardAllocator = std::function<HGLOBAL(UINT flags, SIZE_T bytes)>;
void SetClipboardAllocator(ClipboardAllocator allocator);

// Hands the filled block to the clipboard for owner: open, empty, set CF_UNICODETEXT, close.
// True when the clipboard took the block; on false CopyToClipboard frees it. Replaceable like
// the allocator (the benchmark times a copy without the system's own store of a large block);
// empty restores the clipboard.
using ClipboardWriter = std::function<bool(HWND owner, HGLOBAL block)>;
void SetClipboardWriter(ClipboardWriter writer);

}  // namespace orlix
