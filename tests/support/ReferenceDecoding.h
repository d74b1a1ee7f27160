/*
 * Works out the text and encoding name the decoding rules give for a byte string, trying each rule
 * in a fixed order: forced UTF-16 or a UTF-16 mark, zero-byte patterns, a UTF-8 mark, a forced
 * page, strict UTF-8, a cut at a cap, mostly-UTF-8 counts, then a default or detected page.
 * SystemConversion wraps MultiByteToWideChar as a size call followed by a fill call.
 * ReferenceUtf16 pairs the bytes by hand. ReferenceCodePage falls back through pages and reports
 * the one it used, which ReferencePageName turns into the reported name.
 */
#pragma once
// The decoding rules written out plainly, as a yardstick for the product's decoder: every
// conversion is one system call over all the bytes, with no blocks, pieces or own UTF-8 reading.

#include "defs/CodePageDetection.h"
#include "defs/CodePageTable.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orlix::test {

struct ReferenceDecoding {
    // Encoding holds the name ReferenceDecode reports, such as L"UTF-8 BOM", L"ASCII" or a page's
    // name.
    std::wstring Text, Encoding;
};

// The system's conversion of all the bytes; false when it reports nothing for some input.
inline bool SystemConversion(std::uint32_t codePage, std::string_view bytes, DWORD flags, std::wstring& text)
{
    text.clear();
    // Empty input succeeds with empty text here, because the size call would return 0 for it and
    // that would read as failure.
    if (bytes.empty()) return true;
    const int need = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    // A result of 0 means the system rejected the input, for example invalid bytes when
    // MB_ERR_INVALID_CHARS is given.
    if (need <= 0) return false;
    text.resize(std::size_t(need));
    return MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), text.data(), need) == need;
}

inline std::wstring ReferenceUtf16(std::string_view bytes, bool bigEndian)
{
    std::wstring text;
    // An odd last byte is dropped: three bytes give one unit.
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const unsigned a = std::uint8_t(bytes[k]), b = std::uint8_t(bytes[k + 1]);
        // Bytes 41 00 give 0x0041 little-endian and 0x4100 big-endian.
        text += wchar_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return text;
}

// The page, else the system's, else 1252, else the bytes as Latin-1; the page used.
inline std::uint32_t ReferenceCodePage(std::uint32_t codePage, std::string_view bytes, std::wstring& text)
{
    // UTF-16 pages never reach the system call; ReferenceUtf16 decodes them directly.
    for (const std::uint32_t page : {codePage, std::uint32_t(GetACP()), 1252u}) {
        if (page == kCodePageUtf16Le || page == kCodePageUtf16Be) {
            text = ReferenceUtf16(bytes, page == kCodePageUtf16Be);
            return page;
        }
        if (SystemConversion(page, bytes, 0, text)) return page;
    }
    // This is reached only when all three pages fail: each byte becomes the code point of its own
    // value, yet the page reported is 1252.
    text.assign(bytes.begin(), bytes.end());
    for (wchar_t& c : text) c = wchar_t(std::uint8_t(c));
    return 1252;
}

inline std::wstring ReferencePageName(std::uint32_t page)
{
    if (page == kCodePageUtf16Le) return L"UTF-16 LE";
    if (page == kCodePageUtf16Be) return L"UTF-16 BE";
    return CodePageName(page);
}

inline ReferenceDecoding ReferenceDecode(std::string_view bytes, std::uint32_t forced, bool detect,
                                         std::int32_t defaultCodePage, unsigned flags)
{
    const bool dropMarks = flags & kDecodeDropLeadingMark;
    const auto starts = [&](std::string_view mark, std::size_t at = 0) { return bytes.substr(at, mark.size()) == mark; };
    // The FF FE mark is checked first, so markBe holds only when markLe does not.
    const bool markLe = starts("\xFF\xFE"), markBe = !markLe && starts("\xFE\xFF"), markUtf8 = starts("\xEF\xBB\xBF");
    ReferenceDecoding out;
    const auto utf16 = [&](std::size_t from, bool bigEndian) {
        const std::string_view mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        while (dropMarks && starts(mark, from)) from += 2;
        out.Text = ReferenceUtf16(bytes.substr(from), bigEndian);
        out.Encoding = bigEndian ? L"UTF-16 BE" : L"UTF-16 LE";
        return out;
    };
    if (forced == kCodePageUtf16Le || forced == kCodePageUtf16Be)
        return utf16(markLe || markBe ? 2 : 0, forced == kCodePageUtf16Be);
    if (forced == 0 && (markLe || markBe)) return utf16(2, markBe);
    const auto byte = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    if (forced == 0 && bytes.size() >= 4) {
        // A string without a mark, such as "A\0B\0", is read as little-endian. The check needs at
        // least 4 bytes because it reads byte 3.
        if (byte(0) != 0 && byte(1) == 0 && byte(3) == 0) return utf16(0, false);
        if (byte(0) == 0 && byte(1) != 0 && byte(2) == 0) return utf16(0, true);
    }
    // When another page is forced, the UTF-8 mark is decoded by that page along with the rest of
    // the bytes.
    if (markUtf8 && (forced == 0 || forced == kCodePageUtf8)) {
        std::size_t from = 3;
        while (dropMarks && starts("\xEF\xBB\xBF", from)) from += 3;
        SystemConversion(CP_UTF8, bytes.substr(from), 0, out.Text);
        out.Encoding = L"UTF-8 BOM";
        return out;
    }
    if (forced != 0) {
        const std::uint32_t used = ReferenceCodePage(forced, bytes, out.Text);
        out.Encoding = used == kCodePageUtf8 ? std::wstring(L"UTF-8") : ReferencePageName(used);
        return out;
    }
    // Empty or pure ASCII input passes this strict check. It is named ASCII unless some byte is
    // 0x80 or above.
    if (SystemConversion(CP_UTF8, bytes, MB_ERR_INVALID_CHARS, out.Text)) {
        bool high = false;
        for (const char c : bytes) high |= std::uint8_t(c) >= 0x80;
        out.Encoding = high ? L"UTF-8" : L"ASCII";
        return out;
    }
    // Cut at a cap inside a character: the bytes before it, when they are valid.
    if (flags & kDecodeCutAtCap) {
        // For a string ending in E2 82: at back 1, 0x82 is a continuation byte; at back 2, lead E2
        // needs 3 bytes, and 3 > 2, so the prefix without those two bytes is tried. Any other lead
        // stops the search.
        for (std::size_t back = 1; back <= 3 && back < bytes.size(); ++back) {
            const std::uint8_t c = byte(bytes.size() - back);
            if ((c & 0xC0) == 0x80) continue;
            const std::size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            if (need > back && SystemConversion(CP_UTF8, bytes.substr(0, bytes.size() - back), MB_ERR_INVALID_CHARS,
                                                out.Text)) {
                out.Encoding = L"UTF-8";
                return out;
            }
            break;
        }
    }
    // Mostly UTF-8, by the units that CountLenientUtf8 counts (its own tests pin them down).
    const LenientUtf8Counts counts = CountLenientUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // High 20 and Replaced 2 pass (20 >= 20); High 0 never passes.
    if (counts.High > 0 && counts.High >= 10 * counts.Replaced) {
        SystemConversion(CP_UTF8, bytes, 0, out.Text);
        out.Encoding = L"UTF-8";
        return out;
    }
    // A default page of 0 means the system's ANSI page.
    std::uint32_t page = defaultCodePage != 0 ? std::uint32_t(defaultCodePage) : GetACP();
    // Detection is skipped for a UTF-16 default page. Otherwise DetectCodePage is given the page
    // as its third argument.
    if (detect && page != kCodePageUtf16Le && page != kCodePageUtf16Be)
        page = std::uint32_t(DetectCodePage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            std::int32_t(page)));
    out.Encoding = ReferencePageName(ReferenceCodePage(page, bytes, out.Text));
    return out;
}

} // namespace orlix::test
