#include "defs/TextDecoding.h"

#include "defs/CodePageDetection.h"
#include "defs/CodePageTable.h"
#include "uilang/FileReading.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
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
// One ReadFile call takes a 32-bit count; pieces of this size stay well within it.
constexpr std::size_t kReadPieceBytes = 16u * 1024 * 1024;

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
    NoteFileSystemCall(FileSystemCall::FileOpen, path.c_str());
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

bool MemoryByteSource::Read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = std::min({count, piece_, count_ - at_});
    if (got) std::memcpy(buffer, bytes_ + at_, got);
    at_ += got;
    return true;
}

bool FileByteSource::Read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>({count, left_, kReadPieceBytes}));
    if (piece == 0) return true;
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(file_), buffer, piece, &read, nullptr)) return false;
    got = read;
    left_ -= read;
    return true;
}

bool FileByteSource::Restart()
{
    LARGE_INTEGER start{};
    left_ = limit_;
    return SetFilePointerEx(static_cast<HANDLE>(file_), start, nullptr, FILE_BEGIN) != FALSE;
}

namespace {

bool IsContinuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

// Where a block of UTF-8 that is not the text's last may end, so that the conversion of the
// bytes before the cut is that of the whole text: before a byte that is no continuation byte,
// the last among six (no system reads a longer sequence), else after six continuation bytes.
// The last three bytes always wait for the next block: a sequence whose lead the text's end
// cuts short swallows what is left of the text, also a character, in some systems, and must
// therefore meet that end in the same block.
std::size_t Utf8Cut(const std::uint8_t* b, std::size_t n)
{
    constexpr std::size_t kLongestSequence = 6, kEndReach = 3;
    n = n > kEndReach ? n - kEndReach : 0;
    for (std::size_t back = 1; back <= kLongestSequence && back <= n; ++back)
        if (!IsContinuation(b[n - back])) return n - back;
    return n;
}

bool AllAsciiWords(const std::uint8_t* b, std::size_t n)
{
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, b + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= b[i];
    return (any & 0x8080808080808080ull) == 0;
}

// The system's lenient UTF-8 of a block's first cut bytes. A block that does not end the text is
// converted with a line feed after it, which is dropped again: systems treat a sequence broken
// by the end of their input otherwise than one broken by a next character, which the cut byte
// (no continuation byte) is in the whole text.
void LenientUtf8Part(std::uint8_t* b, std::size_t cut, bool last, std::wstring& out)
{
    if (last) {
        ToWide(kCodePageUtf8, b, cut, out, false);
        return;
    }
    const std::uint8_t kept = b[cut];  // the buffer always has room for one byte past the block
    b[cut] = '\n';
    ToWide(kCodePageUtf8, b, cut + 1, out, false);
    b[cut] = kept;
    if (!out.empty() && out.back() == L'\n') out.pop_back();
}

// The units of lenient UTF-8 that count for the choice between UTF-8 and a code page.
void CountUnits(const wchar_t* w, std::size_t n, LenientUtf8Counts& counts)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (w[i] == 0xFFFD) ++counts.Replaced;
        else if (w[i] >= 0x80) ++counts.High;
    }
}

// Decodes the valid UTF-8 at the start of the bytes into out; returns the bytes used, n when all
// of them are valid, else the position of the first invalid (or unfinished) sequence.
std::size_t DecodeUtf8Prefix(const std::uint8_t* b, std::size_t n, wchar_t* out, std::size_t& units)
{
    std::size_t i = 0, u = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, b + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k) out[u + k] = static_cast<wchar_t>(b[i + k]);
                i += 8;
                u += 8;
                continue;
            }
        }
        const std::uint32_t c = b[i];
        if (c < 0x80) {
            out[u++] = static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(b + i, n - i);
        if (length == 0) break;
        if (length == 2) {
            out[u++] = static_cast<wchar_t>(((c & 0x1F) << 6) | (b[i + 1] & 0x3F));
        } else if (length == 3) {
            out[u++] = static_cast<wchar_t>(((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F));
        } else {
            const std::uint32_t cp = ((c & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) |
                                     (b[i + 3] & 0x3F);
            const std::uint32_t v = cp - 0x10000;
            out[u++] = static_cast<wchar_t>(0xD800 + (v >> 10));
            out[u++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        }
        i += length;
    }
    units = u;
    return i;
}

// Where a block of a double-byte code page may end: never between a lead byte and its trail.
std::size_t DoubleByteCut(const std::uint8_t* b, std::size_t n, const bool* lead)
{
    std::size_t i = 0, last = 0;
    while (i < n) {
        last = i;
        i += lead[b[i]] ? 2 : 1;
    }
    return i > n ? last : n;  // a lead byte that ends the block waits for its trail
}

// The decisions of DecodeText taken block by block. The block buffer holds the bytes not yet
// converted; a block converts up to a cut that no character straddles and keeps the rest.
class BlockDecoder {
public:
    // The buffers fit a small text, and are left uninitialised: every byte is read before use.
    BlockDecoder(ByteSource& source, std::size_t expected, std::wstring& text, std::size_t blockBytes)
        : source_(source), expected_(expected), text_(text),
          block_(std::max(std::min(blockBytes, expected + kMinDecodeBlockBytes), kMinDecodeBlockBytes)),
          bytes_(new std::uint8_t[block_ + 1]), wide_(new wchar_t[block_ + 1])
    {
    }

    bool Decode(std::uint32_t forced, bool detect, std::int32_t defaultCodePage, unsigned flags,
                std::wstring& encoding);

private:
    enum class Step { Done, Failed, Again };  // Again: the source is read once more from its start

    bool Fill();
    void Keep(std::size_t used);
    void Emit(const wchar_t* w, std::size_t n) { text_.append(w, n); }
    bool Start();

    bool Utf16(std::size_t skip, bool bigEndian, bool dropMarks);
    bool LenientUtf8(std::size_t skip, bool dropMarks);
    Step StrictUtf8(unsigned flags, std::wstring& encoding);
    bool WithCodePage(std::uint32_t codePage, bool detect, std::wstring& encoding);
    Step Convert(std::uint32_t codePage, bool started);
    bool WholeBytes(std::vector<std::uint8_t>& all);

    ByteSource& source_;
    std::size_t expected_;
    std::wstring& text_;
    std::size_t block_;

    std::unique_ptr<std::uint8_t[]> bytes_;  // block_ bytes, and room for one more
    std::unique_ptr<wchar_t[]> wide_;        // a unit for every byte of a block
    std::size_t have_ = 0;      // bytes in the block buffer
    std::size_t consumed_ = 0;  // bytes before the buffer's first
    bool end_ = false;          // the source has nothing more
};

bool BlockDecoder::Fill()
{
    while (!end_ && have_ < block_) {
        std::size_t got = 0;
        if (!source_.Read(bytes_.get() + have_, block_ - have_, got)) return false;
        if (got == 0) end_ = true;
        have_ += got;
    }
    return true;
}

void BlockDecoder::Keep(std::size_t used)
{
    std::memmove(bytes_.get(), bytes_.get() + used, have_ - used);
    have_ -= used;
    consumed_ += used;
}

bool BlockDecoder::Start()
{
    if (!source_.Restart()) return false;
    have_ = consumed_ = 0;
    end_ = false;
    text_.clear();
    return Fill();
}

bool BlockDecoder::Utf16(std::size_t skip, bool bigEndian, bool dropMarks)
{
    Keep(std::min(skip, have_));
    for (;;) {
        const std::size_t units = have_ / 2;
        const std::uint8_t* b = bytes_.get();
        wchar_t* w = wide_.get();
        std::size_t k = 0;
        for (; dropMarks && k < units; ++k) {
            const unsigned unit = bigEndian ? (b[2 * k] << 8) | b[2 * k + 1] : b[2 * k] | (b[2 * k + 1] << 8);
            if (unit != 0xFEFF) break;
        }
        if (k < units) dropMarks = false;
        std::size_t n = 0;
        for (; k < units; ++k) {
            const unsigned lo = bigEndian ? b[2 * k + 1] : b[2 * k];
            const unsigned hi = bigEndian ? b[2 * k] : b[2 * k + 1];
            w[n++] = static_cast<wchar_t>(lo | (hi << 8));
        }
        Emit(w, n);
        Keep(units * 2);  // an odd byte waits for its pair, and is dropped at the end
        if (end_) return true;
        if (!Fill()) return false;
    }
}

bool BlockDecoder::LenientUtf8(std::size_t skip, bool dropMarks)
{
    Keep(std::min(skip, have_));
    for (;;) {
        const std::size_t cut = end_ ? have_ : Utf8Cut(bytes_.get(), have_);
        std::size_t units = 0;
        const std::size_t valid = DecodeUtf8Prefix(bytes_.get(), cut, wide_.get(), units);
        const wchar_t* w = wide_.get();
        std::wstring lenient;
        if (valid < cut) {
            LenientUtf8Part(bytes_.get(), cut, end_, lenient);
            w = lenient.data();
            units = lenient.size();
        }
        std::size_t k = 0;
        while (dropMarks && k < units && w[k] == 0xFEFF) ++k;
        if (k < units) dropMarks = false;
        Emit(w + k, units - k);
        Keep(cut);
        if (end_) return true;
        if (!Fill()) return false;
    }
}

// 7-bit text and strict UTF-8, ending like DecodeText when a block shows that it is neither:
// lenient UTF-8 when that still reads better, else Again for the code page.
BlockDecoder::Step BlockDecoder::StrictUtf8(unsigned flags, std::wstring& encoding)
{
    bool high = false;
    LenientUtf8Counts counts;  // of the units so far, for the choice when a fault shows up
    for (;;) {
        const std::size_t cut = end_ ? have_ : Utf8Cut(bytes_.get(), have_);
        const std::uint8_t* b = bytes_.get();
        std::size_t units = 0, valid = 0;
        if (AllAsciiWords(b, cut)) {
            for (std::size_t i = 0; i < cut; ++i) wide_[i] = static_cast<wchar_t>(b[i]);
            units = valid = cut;
        } else {
            high = true;
            valid = DecodeUtf8Prefix(b, cut, wide_.get(), units);
            CountUnits(wide_.get(), units, counts);
        }
        Emit(wide_.get(), units);
        if (valid < cut) {
            Keep(valid);
            break;
        }
        Keep(cut);
        if (end_) {
            encoding = high ? L"UTF-8" : L"ASCII";
            return Step::Done;
        }
        if (!Fill()) return Step::Failed;
    }
    // A character cut at the size cap is the one fault that the text may end in.
    const std::size_t tail = flags & kDecodeCutAtCap && end_ ? IncompleteUtf8Tail(bytes_.get(), have_) : 0;
    if (tail > 0 && tail == have_ && consumed_ > 0) {
        encoding = L"UTF-8";
        return Step::Done;
    }
    // Lenient UTF-8 from the fault on, while it can still be the better reading.
    for (;;) {
        const std::size_t cut = end_ ? have_ : Utf8Cut(bytes_.get(), have_);
        for (std::size_t i = 0; i < cut;) {
            const std::int64_t replaced = counts.Replaced;
            i = CountUtf8Sequence(bytes_.get(), cut, i, counts);
            const std::size_t at = consumed_ + i;
            const auto mostMore = static_cast<std::int64_t>((std::max(expected_, at) - at) / 2);
            if (counts.Replaced != replaced && counts.High + mostMore < kUtf8CharsPerReplacement * counts.Replaced)
                return Step::Again;
        }
        std::wstring lenient;
        LenientUtf8Part(bytes_.get(), cut, end_, lenient);
        Emit(lenient.data(), lenient.size());
        Keep(cut);
        if (end_) break;
        if (!Fill()) return Step::Failed;
    }
    if (counts.High > 0 && counts.High >= kUtf8CharsPerReplacement * counts.Replaced) {
        encoding = L"UTF-8";
        return Step::Done;
    }
    return Step::Again;
}

// Converts everything from the start with the code page (the buffer holds the start already
// when started is set); Again when the system cannot.
BlockDecoder::Step BlockDecoder::Convert(std::uint32_t codePage, bool started)
{
    if (!started && !Start()) return Step::Failed;
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be)
        return Utf16(0, codePage == kCodePageUtf16Be, false) ? Step::Done : Step::Failed;
    if (codePage == kCodePageUtf8) return LenientUtf8(0, false) ? Step::Done : Step::Failed;
    CPINFO info{};
    if (!GetCPInfo(codePage, &info)) return Step::Again;
    if (info.MaxCharSize > 2) {
        // Pages of longer sequences (GB18030, the ISO-2022 family) convert in one piece.
        std::vector<std::uint8_t> all;
        if (!WholeBytes(all)) return Step::Failed;
        return ToWide(codePage, all.data(), all.size(), text_, false) || all.empty() ? Step::Done : Step::Again;
    }
    bool lead[256] = {};
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
        for (int c = info.LeadByte[r]; c <= info.LeadByte[r + 1]; ++c) lead[c] = true;
    for (;;) {
        const std::size_t cut = end_ || info.MaxCharSize == 1 ? have_ : DoubleByteCut(bytes_.get(), have_, lead);
        // These pages give at most one unit per byte: the block's wide buffer holds them all.
        int units = 0;
        if (cut > 0) {
            units = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes_.get()), static_cast<int>(cut),
                                        wide_.get(), static_cast<int>(block_ + 1));
            if (units <= 0) return Step::Again;
        }
        Emit(wide_.get(), static_cast<std::size_t>(units));
        Keep(cut);
        if (end_) return Step::Done;
        if (!Fill()) return Step::Failed;
    }
}

bool BlockDecoder::WholeBytes(std::vector<std::uint8_t>& all)
{
    if (!source_.Restart()) return false;
    all.reserve(expected_);
    std::uint8_t* piece = bytes_.get();
    for (;;) {
        std::size_t got = 0;
        if (!source_.Read(piece, block_, got)) return false;
        if (got == 0) return true;
        all.insert(all.end(), piece, piece + got);
    }
}

bool BlockDecoder::WithCodePage(std::uint32_t codePage, bool detect, std::wstring& encoding)
{
    // Detection chooses among 8-bit pages; a UTF-16 default is no such guess to improve on.
    const bool utf16Default = codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be;
    if (detect && !utf16Default) {
        // Detection decodes its sample many times over, into large buffers of its own, and runs
        // several times slower in a heap that holds the attempt's: they go first.
        std::wstring().swap(text_);
        bytes_.reset();
        wide_.reset();
        std::vector<std::uint8_t> sample(kDetectionSampleBytes);
        std::size_t count = 0;
        if (!source_.Restart()) return false;
        while (count < sample.size()) {
            std::size_t got = 0;
            if (!source_.Read(sample.data() + count, sample.size() - count, got)) return false;
            if (got == 0) break;
            count += got;
        }
        codePage = static_cast<std::uint32_t>(DetectCodePage(sample.data(), count, static_cast<std::int32_t>(codePage)));
        std::vector<std::uint8_t>().swap(sample);
        bytes_.reset(new std::uint8_t[block_ + 1]);
        wide_.reset(new wchar_t[block_ + 1]);
        text_.reserve(expected_);
    }
    bool started = false;
    // As DecodeWithCodePage: the page, the system's, 1252, and at last the bytes as Latin-1.
    const std::uint32_t ansi = GetACP();
    for (const std::uint32_t page : {codePage, ansi, kFallbackCodePage}) {
        const Step step = Convert(page, started);
        started = false;
        if (step == Step::Failed) return false;
        if (step == Step::Done) {
            encoding = NameOfCodePageUsed(page);
            return true;
        }
    }
    if (!Start()) return false;
    for (;;) {
        for (std::size_t i = 0; i < have_; ++i) wide_[i] = static_cast<wchar_t>(bytes_[i]);
        Emit(wide_.get(), have_);
        Keep(have_);
        if (end_) break;
        if (!Fill()) return false;
    }
    encoding = NameOfCodePageUsed(kFallbackCodePage);
    return true;
}

bool BlockDecoder::Decode(std::uint32_t forced, bool detect, std::int32_t defaultCodePage, unsigned flags,
                          std::wstring& encoding)
{
    const bool dropMarks = flags & kDecodeDropLeadingMark;
    const bool utf16Forced = forced == kCodePageUtf16Le || forced == kCodePageUtf16Be;
    if (forced != 0 && forced != kCodePageUtf8 && !utf16Forced) {
        // Other forced pages are a choice from the menu, not the opening of a file.
        std::vector<std::uint8_t> all;
        if (!WholeBytes(all)) return false;
        DecodeText(all.data(), all.size(), text_, encoding, forced, detect, defaultCodePage, flags);
        return true;
    }
    text_.clear();
    if (!Fill()) return false;
    const std::uint8_t* b = bytes_.get();
    const std::size_t n = have_;  // the whole text when shorter than a block; its first 4 bytes always
    const bool markLe = IsUtf16Mark(b, n, false);
    const bool markBe = !markLe && IsUtf16Mark(b, n, true);
    const bool markUtf8 = IsUtf8Mark(b, n);
    const bool utf16 = utf16Forced || (forced == 0 && (markLe || markBe || MarklessUtf16(b, n) != 0));
    // UTF-16 has a unit per two bytes, everything else at most one per byte.
    text_.reserve(utf16 ? expected_ / 2 : expected_);

    if (utf16Forced) {
        const bool bigEndian = forced == kCodePageUtf16Be;
        encoding = bigEndian ? L"UTF-16 BE" : L"UTF-16 LE";
        return Utf16(markLe || markBe ? 2 : 0, bigEndian, dropMarks);
    }
    if (forced == 0 && (markLe || markBe)) {
        encoding = markBe ? L"UTF-16 BE" : L"UTF-16 LE";
        return Utf16(2, markBe, dropMarks);
    }
    if (forced == 0) {
        const int markless = MarklessUtf16(b, n);
        if (markless != 0) {
            encoding = markless > 0 ? L"UTF-16 BE" : L"UTF-16 LE";
            return Utf16(0, markless > 0, dropMarks);
        }
    }
    if (markUtf8) {
        encoding = L"UTF-8 BOM";
        return LenientUtf8(3, dropMarks);
    }
    if (forced == kCodePageUtf8) {
        encoding = L"UTF-8";
        return LenientUtf8(0, false);
    }
    switch (StrictUtf8(flags, encoding)) {
    case Step::Done: return true;
    case Step::Failed: return false;
    case Step::Again: break;
    }
    const std::uint32_t codePage = defaultCodePage != 0 ? static_cast<std::uint32_t>(defaultCodePage) : GetACP();
    return WithCodePage(codePage, detect, encoding);
}

} // namespace

bool DecodeBlocks(ByteSource& source, std::size_t expectedBytes, std::wstring& text, std::wstring& encoding,
                  std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                  std::size_t blockBytes)
{
    BlockDecoder decoder(source, expectedBytes, text, blockBytes);
    if (!decoder.Decode(forcedCodePage, detect, defaultCodePage, flags, encoding)) return false;
    // Text much shorter than its bytes (mostly three-byte characters) gives the spare memory back.
    if (text.size() < text.capacity() / 2) text.shrink_to_fit();
    return true;
}

bool ReadAndDecodeOpenFile(void* handle, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                           std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                           bool* cut)
{
    try {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(static_cast<HANDLE>(handle), &size)) return false;
        const std::int64_t want = std::max<std::int64_t>(0, std::min<std::int64_t>(cap, size.QuadPart));
        const bool longer = size.QuadPart > want;
        if (longer) flags |= kDecodeCutAtCap;
        FileByteSource source(handle, static_cast<std::uint64_t>(want));
        if (!source.Restart()) return false;
        std::wstring decoded, name;
        if (!DecodeBlocks(source, static_cast<std::size_t>(want), decoded, name, forcedCodePage, detect,
                          defaultCodePage, flags))
            return false;
        text.swap(decoded);
        encoding = std::move(name);
        if (cut) *cut = longer;
        return true;
    } catch (...) {
        return false;  // out of memory: the file is not shown rather than the host brought down
    }
}

bool ReadAndDecodeFile(const std::wstring& path, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                       std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                       bool* cut)
{
    const FileHandle file(OpenForReading(path));
    return file.Valid() &&
           ReadAndDecodeOpenFile(file.Get(), cap, text, encoding, forcedCodePage, detect, defaultCodePage, flags, cut);
}

} // namespace orlix
