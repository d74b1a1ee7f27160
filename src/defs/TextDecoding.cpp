#include "defs/TextDecoding.h"

#include "defs/CodePageDetection.h"
#include "defs/CodePageTable.h"
#include "uilang/FileReading.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace orlix {
namespace {

// Texts up to this size convert in one system call into room for one unit per byte; larger
// ones are sized first, so double-byte text never holds twice the room it needs.
constexpr std::size_t kOneCallConversionBytes = 16u * 1024 * 1024;
// The last resort when neither the requested nor the system's code page converts.
constexpr std::uint32_t kFallbackCodePage = 1252;
// Lenient UTF-8 is kept while it has at least this many other non-ASCII characters per
// replacement character: a few stray bytes in UTF-8 text, not 8-bit text.
constexpr std::int64_t kUtf8CharsPerReplacement = 10;

void DecodeUtf16(const std::uint8_t* b, std::size_t n, bool bigEndian, std::wstring& text)
{
    const std::size_t units = n / 2;
    text.resize(units);
    for (std::size_t k = 0; k < units; ++k) {
        const unsigned lo = bigEndian ? b[2 * k + 1] : b[2 * k];
        const unsigned hi = bigEndian ? b[2 * k] : b[2 * k + 1];
        text[k] = static_cast<wchar_t>(lo | (hi << 8));
    }
}

// Whether the UTF-16 unit at b (in the given order) is a byte-order mark.
bool IsUtf16Mark(const std::uint8_t* b, std::size_t n, bool bigEndian)
{
    return n >= 2 && (bigEndian ? (b[0] == 0xFE && b[1] == 0xFF) : (b[0] == 0xFF && b[1] == 0xFE));
}

bool IsUtf8Mark(const std::uint8_t* b, std::size_t n)
{
    return n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

// Mark-less UTF-16: mostly ASCII text has a zero in every other byte. -1 little-endian,
// 1 big-endian, 0 neither.
int MarklessUtf16(const std::uint8_t* b, std::size_t n)
{
    if (n < 4) return 0;
    if (b[0] != 0 && b[1] == 0 && b[3] == 0) return -1;
    if (b[0] == 0 && b[1] != 0 && b[2] == 0) return 1;
    return 0;
}

// Past every UTF-8 byte-order mark from start on: tools that each add one leave several.
std::size_t SkipUtf8Marks(const std::uint8_t* b, std::size_t n, std::size_t start)
{
    while (IsUtf8Mark(b + start, n - start)) start += 3;
    return start;
}

void DecodeUtf16From(const std::uint8_t* b, std::size_t n, std::size_t start, bool bigEndian, bool dropMark,
                     std::wstring& text)
{
    while (dropMark && IsUtf16Mark(b + start, n - start, bigEndian)) start += 2;
    DecodeUtf16(b + start, n - start, bigEndian, text);
}

// Converts the bytes when the system validates them as UTF-8, in one pass: UTF-8 never needs
// more UTF-16 units than it has bytes, so n units always suffice. Empty text when invalid.
bool ConvertStrictUtf8(const std::uint8_t* b, std::size_t n, std::wstring& text)
{
    text.clear();
    if (n == 0) return true;
    if (n > static_cast<std::size_t>(INT_MAX)) return false;
    text.resize(n);
    const int got = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(b),
                                        static_cast<int>(n), text.data(), static_cast<int>(n));
    if (got <= 0) {
        std::wstring().swap(text);
        return false;
    }
    text.resize(static_cast<std::size_t>(got));
    // Text much shorter than its bytes (mostly three-byte characters) gives the spare memory back.
    if (text.size() < n / 2) text.shrink_to_fit();
    return true;
}

// Widens 7-bit bytes in place of a conversion, without a temporary copy.
void WidenAscii(const std::uint8_t* b, std::size_t n, std::wstring& text)
{
    text.resize(n);
    wchar_t* out = text.data();
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(b[i]);
}

// The length of a UTF-8 sequence that the data ends inside (its lead byte and fewer
// continuation bytes than the lead asks for), or 0. Data cut at a size cap ends like this.
std::size_t IncompleteUtf8Tail(const std::uint8_t* b, std::size_t n)
{
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const std::uint8_t c = b[n - back];
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
        std::size_t need = 0;
        if ((c & 0xE0) == 0xC0) need = 2;
        else if ((c & 0xF0) == 0xE0) need = 3;
        else if ((c & 0xF8) == 0xF0) need = 4;
        return need > back ? back : 0;
    }
    return 0;
}

bool AllAscii(const std::uint8_t* b, std::size_t n)
{
    return std::all_of(b, b + n, [](std::uint8_t c) { return c < 0x80; });
}

// Converts leniently with the code page; when the system rejects it, with the system's ANSI
// code page and then 1252. Returns the code page used.
std::uint32_t DecodeWithCodePage(std::uint32_t codePage, const std::uint8_t* b, std::size_t n, std::wstring& text)
{
    if (ToWide(codePage, b, n, text, false)) return codePage;
    const std::uint32_t ansi = GetACP();
    if (ansi != codePage && ToWide(ansi, b, n, text, false)) return ansi;
    if (ToWide(kFallbackCodePage, b, n, text, false)) return kFallbackCodePage;
    // Nothing converts (memory, or a count beyond 32 bits): show the bytes as Latin-1.
    text.assign(b, b + n);
    return kFallbackCodePage;
}

std::wstring NameOfCodePageUsed(std::uint32_t codePage)
{
    if (codePage == kCodePageUtf16Le) return L"UTF-16 LE";
    if (codePage == kCodePageUtf16Be) return L"UTF-16 BE";
    return CodePageName(codePage);
}

} // namespace

void* OpenForReading(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

std::wstring CodePageName(std::uint32_t codePage)
{
    for (const auto& row : CodePageTable)
        if (static_cast<std::uint32_t>(row.CodePage) == codePage) return row.Name;
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"Windows-%u", codePage);
    return buffer;
}

bool ReadOpenFileBytes(void* handle, std::vector<std::uint8_t>& bytes, std::int64_t cap, bool* cut)
{
    HANDLE file = static_cast<HANDLE>(handle);
    bool longer = false;
    std::vector<std::uint8_t> data;
    try {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) return false;
        const std::int64_t want = std::max<std::int64_t>(0, std::min<std::int64_t>(cap, size.QuadPart));
        longer = size.QuadPart > want;
        data.resize(static_cast<std::size_t>(want));
        std::size_t done = 0;
        if (!ReadFully(file, data.data(), data.size(), done)) return false;
        data.resize(done);
    } catch (...) {
        return false;
    }
    bytes.swap(data);
    if (cut) *cut = longer;
    return true;
}

bool ReadFileBytes(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::int64_t cap, bool* cut)
{
    const FileHandle file(OpenForReading(path));
    return file.Valid() && ReadOpenFileBytes(file.Get(), bytes, cap, cut);
}

bool ToWide(std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count, std::wstring& text, bool strict)
{
    text.clear();
    if (count == 0) return true;
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        DecodeUtf16(bytes, count, codePage == kCodePageUtf16Be, text);
        return true;
    }
    if (count > static_cast<std::size_t>(INT_MAX)) return false;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const auto* src = reinterpret_cast<const char*>(bytes);
    const int n = static_cast<int>(count);
    // Code pages give no more units than bytes, so one conversion into that room does; a page
    // that needs more, and a large text, are sized first.
    int got = 0;
    if (count <= kOneCallConversionBytes) {
        text.resize(count);
        got = MultiByteToWideChar(codePage, flags, src, n, text.data(), n);
    }
    if (got <= 0 && (count > kOneCallConversionBytes || GetLastError() == ERROR_INSUFFICIENT_BUFFER)) {
        const int need = MultiByteToWideChar(codePage, flags, src, n, nullptr, 0);
        if (need > 0) {
            text.resize(static_cast<std::size_t>(need));
            got = MultiByteToWideChar(codePage, flags, src, n, text.data(), need);
        }
    }
    if (got <= 0) {
        std::wstring().swap(text);
        return false;
    }
    text.resize(static_cast<std::size_t>(got));
    // Double-byte text gives back the room its pairs did not need.
    if (text.size() < count / 2) text.shrink_to_fit();
    return true;
}

void DecodeText(const std::uint8_t* b, std::size_t n, std::wstring& text, std::wstring& encoding,
                std::uint32_t forced, bool detect, std::int32_t defaultCodePage, unsigned flags)
{
    const bool dropLeadingMark = flags & kDecodeDropLeadingMark;
    const bool markLe = IsUtf16Mark(b, n, false);
    const bool markBe = !markLe && IsUtf16Mark(b, n, true);
    const bool markUtf8 = IsUtf8Mark(b, n);

    if (forced == kCodePageUtf16Le || forced == kCodePageUtf16Be) {
        const bool bigEndian = forced == kCodePageUtf16Be;
        DecodeUtf16From(b, n, markLe || markBe ? 2 : 0, bigEndian, dropLeadingMark, text);
        encoding = bigEndian ? L"UTF-16 BE" : L"UTF-16 LE";
        return;
    }
    if (forced == 0 && (markLe || markBe)) {
        DecodeUtf16From(b, n, 2, markBe, dropLeadingMark, text);
        encoding = markBe ? L"UTF-16 BE" : L"UTF-16 LE";
        return;
    }
    if (forced == 0) {
        const int markless = MarklessUtf16(b, n);
        if (markless != 0) {
            DecodeUtf16From(b, n, 0, markless > 0, dropLeadingMark, text);
            encoding = markless > 0 ? L"UTF-16 BE" : L"UTF-16 LE";
            return;
        }
    }
    if (markUtf8 && (forced == 0 || forced == kCodePageUtf8)) {
        const std::size_t start = dropLeadingMark ? SkipUtf8Marks(b, n, 3) : 3;
        ToWide(kCodePageUtf8, b + start, n - start, text, false);
        encoding = L"UTF-8 BOM";
        return;
    }
    if (forced != 0) {
        const std::uint32_t used = DecodeWithCodePage(forced, b, n, text);
        encoding = used == kCodePageUtf8 ? std::wstring(L"UTF-8") : NameOfCodePageUsed(used);
        return;
    }

    if (AllAscii(b, n)) {
        WidenAscii(b, n, text);
        encoding = L"ASCII";
        return;
    }
    const std::size_t tail = flags & kDecodeCutAtCap ? IncompleteUtf8Tail(b, n) : 0;
    // The check stops at the first fault, where the system's strict conversion reads on.
    if (IsValidUtf8(b, n) && ConvertStrictUtf8(b, n, text)) {
        encoding = L"UTF-8";
        return;
    }
    if (tail > 0 && tail < n && IsValidUtf8(b, n - tail) && ConvertStrictUtf8(b, n - tail, text)) {
        encoding = L"UTF-8";  // the cut character is not shown
        return;
    }

    // Mostly valid UTF-8 with a few stray bytes still reads better as UTF-8. The units of its
    // lenient decoding are counted from the bytes: 8-bit text is then converted only once.
    if (MostlyUtf8(b, n)) {
        ToWide(kCodePageUtf8, b, n, text, false);
        encoding = L"UTF-8";
        return;
    }

    std::uint32_t codePage = defaultCodePage != 0 ? static_cast<std::uint32_t>(defaultCodePage) : GetACP();
    // Detection chooses among 8-bit pages; a UTF-16 default is no such guess to improve on.
    const bool utf16Default = codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be;
    if (detect && !utf16Default) codePage = static_cast<std::uint32_t>(DetectCodePage(b, n, static_cast<std::int32_t>(codePage)));
    encoding = NameOfCodePageUsed(DecodeWithCodePage(codePage, b, n, text));
}

namespace {

// The length of the UTF-8 sequence that b[0] starts when it is valid and complete within n
// bytes, else 0.
std::size_t Utf8SequenceAt(const std::uint8_t* b, std::size_t n)
{
    const std::uint8_t c = b[0];
    if (c < 0x80) return 1;
    const auto cont = [&](std::size_t i) { return i < n && (b[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 2) return 0;
        const std::uint8_t lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;  // no overlongs, no surrogates
        return b[1] >= lo && b[1] <= hi && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 2) return 0;
        const std::uint8_t lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
        return b[1] >= lo && b[1] <= hi && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// The bytes that a lenient decoding replaces by one U+FFFD at the start of an invalid sequence:
// the longest start of a valid sequence found there, at least the first byte.
std::size_t InvalidUtf8Length(const std::uint8_t* b, std::size_t n)
{
    const std::uint8_t c = b[0];
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t length = 1;
    if (length < n && length < need && b[1] >= lo && b[1] <= hi) ++length;
    else return length;
    while (length < n && length < need && (b[length] & 0xC0) == 0x80) ++length;
    return length;
}

// Adds the units that a lenient decoding gives for the sequence at i; returns the position after it.
std::size_t CountUtf8Sequence(const std::uint8_t* bytes, std::size_t count, std::size_t i, LenientUtf8Counts& counts)
{
    if (bytes[i] < 0x80) return i + 1;
    const std::size_t length = Utf8SequenceAt(bytes + i, count - i);
    if (length == 0) {
        ++counts.Replaced;
        return i + InvalidUtf8Length(bytes + i, count - i);
    }
    if (length == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] == 0xBD) ++counts.Replaced;
    else counts.High += length == 4 ? 2 : 1;  // a surrogate pair is two units
    return i + length;
}

// Decodes valid UTF-8 into dst and returns the number of units. dst may share memory with src
// as long as src starts at least count bytes after dst: UTF-8 never yields more units than it
// has bytes, so a unit is written only over bytes already read.
std::size_t DecodeValidUtf8(const std::uint8_t* src, std::size_t count, wchar_t* dst)
{
    std::size_t i = 0, u = 0;
    while (i < count) {
        const std::uint32_t c = src[i];
        if (c < 0x80) {
            dst[u++] = static_cast<wchar_t>(c);
            ++i;
        } else if (c < 0xE0) {
            const std::uint32_t cp = ((c & 0x1F) << 6) | (src[i + 1] & 0x3F);
            i += 2;
            dst[u++] = static_cast<wchar_t>(cp);
        } else if (c < 0xF0) {
            const std::uint32_t cp = ((c & 0x0F) << 12) | ((src[i + 1] & 0x3F) << 6) | (src[i + 2] & 0x3F);
            i += 3;
            dst[u++] = static_cast<wchar_t>(cp);
        } else {
            const std::uint32_t cp = ((c & 0x07) << 18) | ((src[i + 1] & 0x3F) << 12) |
                                     ((src[i + 2] & 0x3F) << 6) | (src[i + 3] & 0x3F);
            i += 4;
            const std::uint32_t v = cp - 0x10000;
            dst[u++] = static_cast<wchar_t>(0xD800 + (v >> 10));
            dst[u++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        }
    }
    return u;
}

// DecodeText's result for the bytes at b when it is 7-bit or strictly valid UTF-8, written into
// buffer (whose storage holds the bytes at its upper half). False where DecodeText would take
// another way, with buffer untouched.
bool DecodeInPlace(const std::uint8_t* b, std::size_t n, std::wstring& buffer, std::uint32_t forced,
                   unsigned flags, std::wstring& encoding)
{
    if (forced != 0 || IsUtf16Mark(b, n, false) || IsUtf16Mark(b, n, true) || MarklessUtf16(b, n) != 0)
        return false;
    std::size_t units = 0;
    if (IsUtf8Mark(b, n)) {
        const std::size_t start = flags & kDecodeDropLeadingMark ? SkipUtf8Marks(b, n, 3) : 3;
        if (!IsValidUtf8(b + start, n - start)) return false;
        units = DecodeValidUtf8(b + start, n - start, buffer.data());
        encoding = L"UTF-8 BOM";
    } else if (AllAscii(b, n)) {
        wchar_t* out = buffer.data();
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(b[i]);
        units = n;
        encoding = L"ASCII";
    } else {
        std::size_t valid = n;
        if (!IsValidUtf8(b, n)) {
            const std::size_t tail = flags & kDecodeCutAtCap ? IncompleteUtf8Tail(b, n) : 0;
            if (tail == 0 || tail >= n || !IsValidUtf8(b, n - tail)) return false;
            valid = n - tail;  // the character cut at the cap is not shown
        }
        units = DecodeValidUtf8(b, valid, buffer.data());
        encoding = L"UTF-8";
    }
    buffer.resize(units);
    // Text much shorter than its bytes (mostly three-byte characters) gives the spare memory back.
    if (units < n / 2) buffer.shrink_to_fit();
    return true;
}

} // namespace

LenientUtf8Counts CountLenientUtf8(const std::uint8_t* bytes, std::size_t count)
{
    LenientUtf8Counts counts;
    for (std::size_t i = 0; i < count;) i = CountUtf8Sequence(bytes, count, i, counts);
    return counts;
}

bool MostlyUtf8(const std::uint8_t* bytes, std::size_t count)
{
    LenientUtf8Counts counts;
    for (std::size_t i = 0; i < count;) {
        const std::int64_t replaced = counts.Replaced;
        i = CountUtf8Sequence(bytes, count, i, counts);
        // A sequence gives at most one unit per two of its bytes: once the rest cannot make up
        // for the replacements, the text is 8-bit, however long it is.
        const auto mostMore = static_cast<std::int64_t>((count - i) / 2);
        if (counts.Replaced != replaced && counts.High + mostMore < kUtf8CharsPerReplacement * counts.Replaced)
            return false;
    }
    return counts.High > 0 && counts.High >= kUtf8CharsPerReplacement * counts.Replaced;
}

bool IsValidUtf8(const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(bytes + i, count - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool ReadAndDecodeFile(const std::wstring& path, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                       std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                       bool* cut)
{
    const FileHandle file(OpenForReading(path));
    if (!file.Valid()) return false;
    bool ok = false;
    try {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file.Get(), &size)) {
            const std::int64_t want = std::max<std::int64_t>(0, std::min<std::int64_t>(cap, size.QuadPart));
            const bool longer = size.QuadPart > want;
            // The text's own storage: n units hold 2n bytes, and the file's n bytes are read into
            // the upper half, where decoding can overwrite them from the front.
            const auto n = static_cast<std::size_t>(want);
            std::wstring buffer(n, L'\0');
            std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(buffer.data()) + n;
            std::size_t done = 0;
            ok = ReadFully(file.Get(), bytes, n, done);
            if (ok) {
                if (longer) flags |= kDecodeCutAtCap;
                std::wstring name;
                if (DecodeInPlace(bytes, done, buffer, forcedCodePage, flags, name)) {
                    text.swap(buffer);
                    encoding = std::move(name);
                } else {
                    std::vector<std::uint8_t> copy(bytes, bytes + done);
                    std::wstring().swap(buffer);
                    DecodeText(copy, text, encoding, forcedCodePage, detect, defaultCodePage, flags);
                }
                if (cut) *cut = longer;
            }
        }
    } catch (...) {
        ok = false;  // out of memory: the file is not shown rather than the host brought down
    }
    return ok;
}

} // namespace orlix
