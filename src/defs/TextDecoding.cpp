#include "defs/TextDecoding.h"

#include "defs/CodePageDetection.h"
#include "defs/CodePageTable.h"
#include "uilang/FileReading.h"
#include "uilang/UiLangTestSeams.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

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
// The most bytes after a lead byte that a system's UTF-8 conversion looks at before it decides
// (the old five- and six-byte forms included). A lead this close to the end of its input is
// treated as cut short, and some systems then swallow what follows it: a piece given to the
// system therefore reaches this far past the last byte whose reading must match the whole text's.
constexpr std::size_t kUtf8Reach = 5;
// A stretch with faults goes to the system up to the first run of this many bytes of valid UTF-8
// after it: long enough that 8-bit text read as UTF-8 takes few calls, short enough that a stray
// byte in UTF-8 text hands little to the system.
constexpr std::size_t kUtf8ResyncBytes = 32;
static_assert(kUtf8ResyncBytes >= kUtf8Reach && kMinDecodeBlockBytes > 2 * kUtf8Reach);
// Text is written in steps of at most this many units, so that growing its storage fills
// memory that is written next while it is still in the cache.
constexpr std::size_t kWriteStepUnits = kDecodeBlockBytes;
// A step of UTF-8 asks for room for three units more than its bytes (a sequence that starts
// before its end finishes after it); the text reserves them, so the last step grows nothing.
constexpr std::size_t kUtf8StepSpare = 3;

bool IsContinuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

void DecodeUtf16Units(const std::uint8_t* b, std::size_t units, bool bigEndian, wchar_t* out)
{
    for (std::size_t k = 0; k < units; ++k) {
        const unsigned lo = bigEndian ? b[2 * k + 1] : b[2 * k];
        const unsigned hi = bigEndian ? b[2 * k] : b[2 * k + 1];
        out[k] = static_cast<wchar_t>(lo | (hi << 8));
    }
}

bool IsUtf16Mark(const std::uint8_t* b, std::size_t n, bool bigEndian)
{
    return n >= 2 && (bigEndian ? (b[0] == 0xFE && b[1] == 0xFF) : (b[0] == 0xFF && b[1] == 0xFE));
}

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LeMark[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BeMark[] = {0xFE, 0xFF};

bool IsUtf8Mark(const std::uint8_t* b, std::size_t n) { return n >= 3 && std::memcmp(b, kUtf8Mark, 3) == 0; }

// Mark-less UTF-16: mostly ASCII text has a zero in every other byte. -1 little-endian,
// 1 big-endian, 0 neither.
int MarklessUtf16(const std::uint8_t* b, std::size_t n)
{
    if (n < 4) return 0;
    if (b[0] != 0 && b[1] == 0 && b[3] == 0) return -1;
    if (b[0] == 0 && b[1] != 0 && b[2] == 0) return 1;
    return 0;
}

// The length of a UTF-8 sequence that the data ends inside (its lead byte and fewer
// continuation bytes than the lead asks for), or 0. Data cut at a size cap ends like this.
std::size_t IncompleteUtf8Tail(const std::uint8_t* b, std::size_t n)
{
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const std::uint8_t c = b[n - back];
        if (IsContinuation(c)) continue;  // look further back
        std::size_t need = 0;
        if ((c & 0xE0) == 0xC0) need = 2;
        else if ((c & 0xF0) == 0xE0) need = 3;
        else if ((c & 0xF8) == 0xF0) need = 4;
        return need > back ? back : 0;
    }
    return 0;
}

// The length of the UTF-8 sequence that b[0] starts when it is valid and complete within n
// bytes, else 0.
std::size_t Utf8SequenceAt(const std::uint8_t* b, std::size_t n)
{
    const std::uint8_t c = b[0];
    if (c < 0x80) return 1;
    const auto cont = [&](std::size_t i) { return i < n && IsContinuation(b[i]); };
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
// the longest start of a valid sequence found there, at least the first byte. need, when given,
// is the length of the sequence the lead byte asks for (1 for a byte that starts none).
std::size_t InvalidUtf8Length(const std::uint8_t* b, std::size_t n, std::size_t* need = nullptr)
{
    const std::uint8_t c = b[0];
    std::size_t want = 1;
    std::uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        want = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        want = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        want = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    }
    if (need) *need = want;
    std::size_t length = 1;
    if (want == 1 || length >= n || b[1] < lo || b[1] > hi) return length;
    ++length;
    while (length < n && length < want && IsContinuation(b[length])) ++length;
    return length;
}

// Whether the n bytes are the start of a valid sequence that needs more bytes.
bool Utf8Unfinished(const std::uint8_t* b, std::size_t n)
{
    std::size_t need = 1;
    return n > 0 && InvalidUtf8Length(b, n, &need) == n && n < need;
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

// The choice between lenient UTF-8 and a code page for text that is not strictly UTF-8, over the
// units its lenient decoding gives.
struct Utf8Choice {
    LenientUtf8Counts Counts;

    bool Chosen() const { return Counts.High > 0 && Counts.High >= kUtf8CharsPerReplacement * Counts.Replaced; }
    // Whether no rest of at most left bytes can make the text UTF-8 any more: a sequence gives at
    // most one unit of 0x80 or more per two of its bytes.
    bool Hopeless(std::uint64_t left) const
    {
        const std::uint64_t need = static_cast<std::uint64_t>(kUtf8CharsPerReplacement * Counts.Replaced);
        const auto high = static_cast<std::uint64_t>(Counts.High);
        return high < need && left / 2 < need - high;
    }
};

// Decodes the valid UTF-8 sequences that start before stop (each complete within n bytes) into
// out and counts their units of 0x80 or more. Returns where it stopped: at or past stop, or at the
// first sequence that is invalid or unfinished within n. A sequence gives no more units than it
// has bytes.
std::size_t DecodeValidUtf8(const std::uint8_t* b, std::size_t stop, std::size_t n, wchar_t* out, std::size_t& units,
                            LenientUtf8Counts& counts)
{
    std::size_t i = 0, u = 0;
    while (i < stop) {
        if (i + 8 <= stop) {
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
            ++counts.High;
        } else if (length == 3) {
            const auto unit = static_cast<wchar_t>(((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F));
            out[u++] = unit;
            ++(unit == 0xFFFD ? counts.Replaced : counts.High);
        } else {
            const std::uint32_t cp = ((c & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) |
                                     (b[i + 3] & 0x3F);
            const std::uint32_t v = cp - 0x10000;
            out[u++] = static_cast<wchar_t>(0xD800 + (v >> 10));
            out[u++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
            counts.High += 2;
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

std::wstring NameOfCodePageUsed(std::uint32_t codePage)
{
    if (codePage == kCodePageUtf16Le) return L"UTF-16 LE";
    if (codePage == kCodePageUtf16Be) return L"UTF-16 BE";
    return CodePageName(codePage);
}

// Appends to a text through room that the decoder writes into directly.
class TextWriter {
public:
    explicit TextWriter(std::wstring& text) : text_(text) { text_.clear(); }

    // Room for up to units more units, valid until the next call.
    wchar_t* Room(std::size_t units)
    {
        text_.resize(size_ + units);
        return text_.data() + size_;
    }
    // The room's first units are text now; the rest is given back.
    void Wrote(std::size_t units)
    {
        breaks_.Add(text_.data(), size_, size_ + units);
        size_ += units;
        text_.resize(size_);
    }
    void Clear()
    {
        size_ = 0;
        text_.clear();
        breaks_ = {};
    }
    std::wstring& Text() { return text_; }
    // The text's line breaks, counted as its units were written.
    LineBreakKinds Breaks() const { return breaks_.Kinds(); }

private:
    std::wstring& text_;
    std::size_t size_ = 0;
    LineBreakCounter breaks_;
};

// Appends the system's conversion of the bytes (at most 2^31 - 1 of them). False when the
// system reports no output; the text is then as it was.
bool AppendConverted(TextWriter& out, std::uint32_t codePage, DWORD flags, const std::uint8_t* bytes,
                     std::size_t count)
{
    if (count == 0) return true;
    if (count > static_cast<std::size_t>(INT_MAX)) return false;
    const auto* src = reinterpret_cast<const char*>(bytes);
    const int n = static_cast<int>(count);
    // Code pages give no more units than bytes, so one conversion into that room does; a page
    // that needs more, and a large text, are sized first.
    int got = 0;
    DWORD error = 0;
    if (count <= kOneCallConversionBytes) {
        got = MultiByteToWideChar(codePage, flags, src, n, out.Room(count), n);
        error = got > 0 ? 0 : GetLastError();
    }
    if (got <= 0 && (count > kOneCallConversionBytes || error == ERROR_INSUFFICIENT_BUFFER)) {
        const int need = MultiByteToWideChar(codePage, flags, src, n, nullptr, 0);
        if (need > 0) got = MultiByteToWideChar(codePage, flags, src, n, out.Room(static_cast<std::size_t>(need)), need);
    }
    out.Wrote(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got > 0;
}

// The one decoder: the decisions of DecodeText over bytes that arrive in a window. Bytes in memory
// are one window that holds them all; a source's bytes come in blocks, each window up to a cut that
// no character straddles, the rest kept for the next block. Units go straight into the text.
class Decoder {
public:
    Decoder(const std::uint8_t* bytes, std::size_t count, std::wstring& text)
        : memory_(bytes), memoryCount_(count), expected_(count), limit_(count), out_(text)
    {
        b_ = bytes;
        have_ = count;
        end_ = true;
    }

    // The block buffer fits a small text, and is left uninitialised: every byte is read before use.
    Decoder(ByteSource& source, std::size_t expected, std::wstring& text, std::size_t blockBytes)
        : source_(&source), expected_(expected), limit_(source.Limit()), out_(text),
          block_(std::max(std::min(blockBytes, expected + kMinDecodeBlockBytes), kMinDecodeBlockBytes)),
          buffer_(new std::uint8_t[block_])
    {
        b_ = buffer_.get();
    }

    // False only when the source fails.
    bool Decode(std::uint32_t forced, bool detect, std::int32_t defaultCodePage, unsigned flags,
                std::wstring& encoding);
    LineBreakKinds Breaks() const { return out_.Breaks(); }

private:
    enum class Step { Done, Failed, Again };  // Again: the text is decoded once more another way

    bool Fill();
    void Keep(std::size_t used)
    {
        b_ += used;
        have_ -= used;
        consumed_ += used;
    }
    bool Restart();
    bool SkipMarks(const std::uint8_t* mark, std::size_t length);
    bool WholeInput(std::vector<std::uint8_t>& storage, const std::uint8_t*& bytes, std::size_t& count);
    bool DetectionSample(std::vector<std::uint8_t>& storage, const std::uint8_t*& bytes, std::size_t& count);

    bool Utf16(bool bigEndian);
    std::size_t DecodeRun(std::size_t from, LenientUtf8Counts& counts);
    Step StrictUtf8(unsigned flags, std::wstring& encoding);
    Step LenientUtf8(Utf8Choice* choice);
    std::size_t ResyncEnd(std::size_t fault) const;
    std::size_t SentinelCut() const;
    bool CountPiece(std::size_t from, std::size_t to, Utf8Choice& choice) const;
    void SystemUtf8(std::size_t from, std::size_t to, bool sentinel);
    Step Convert(std::uint32_t codePage);
    bool WithCodePage(std::uint32_t codePage, bool detect, bool forced, std::wstring& encoding);

    // Reading from memory.
    const std::uint8_t* memory_ = nullptr;
    std::size_t memoryCount_ = 0;
    // Reading from a source.
    ByteSource* source_ = nullptr;
    std::size_t expected_;
    std::uint64_t limit_;  // the most bytes the input holds, UINT64_MAX when unknown
    TextWriter out_;
    std::size_t block_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;

    const std::uint8_t* b_ = nullptr;  // the window: bytes not yet decoded
    std::size_t have_ = 0;
    std::uint64_t consumed_ = 0;       // bytes before the window
    bool end_ = false;                 // the window reaches the end of the input
};

// Tops the window up to a whole block, unless the input ends first.
bool Decoder::Fill()
{
    if (!source_ || end_ || have_ == block_) return true;
    std::uint8_t* base = buffer_.get();
    if (b_ != base) std::memmove(base, b_, have_);
    b_ = base;
    while (!end_ && have_ < block_) {
        std::size_t got = 0;
        if (!source_->Read(base + have_, block_ - have_, got)) return false;
        if (got == 0) end_ = true;
        have_ += got;
    }
    return true;
}

// Back to the input's first byte, with the text emptied.
bool Decoder::Restart()
{
    out_.Clear();
    consumed_ = 0;
    if (!source_) {
        b_ = memory_;
        have_ = memoryCount_;
        return true;
    }
    if (!source_->Restart()) return false;
    b_ = buffer_.get();
    have_ = 0;
    end_ = false;
    return Fill();
}

// Past every copy of the mark at the window's start.
bool Decoder::SkipMarks(const std::uint8_t* mark, std::size_t length)
{
    for (;;) {
        if (have_ < length && !Fill()) return false;
        if (have_ < length || std::memcmp(b_, mark, length) != 0) return true;
        Keep(length);
    }
}

// Everything from the window on in one piece: the memory itself, or the source's rest read into
// storage.
bool Decoder::WholeInput(std::vector<std::uint8_t>& storage, const std::uint8_t*& bytes, std::size_t& count)
{
    if (!source_) {
        bytes = b_;
        count = have_;
        return true;
    }
    storage.reserve(expected_);
    for (;;) {
        storage.insert(storage.end(), b_, b_ + have_);
        Keep(have_);
        if (end_) break;
        if (!Fill()) return false;
    }
    bytes = storage.data();
    count = storage.size();
    return true;
}

// The input's first bytes for code-page detection.
bool Decoder::DetectionSample(std::vector<std::uint8_t>& storage, const std::uint8_t*& bytes, std::size_t& count)
{
    if (!source_) {
        bytes = memory_;
        count = std::min(memoryCount_, kDetectionSampleBytes);
        return true;
    }
    storage.resize(kDetectionSampleBytes);
    count = 0;
    if (!source_->Restart()) return false;
    while (count < storage.size()) {
        std::size_t got = 0;
        if (!source_->Read(storage.data() + count, storage.size() - count, got)) return false;
        if (got == 0) break;
        count += got;
    }
    bytes = storage.data();
    return true;
}

// UTF-16 from the window on; an odd last byte is dropped.
bool Decoder::Utf16(bool bigEndian)
{
    for (;;) {
        const std::size_t units = have_ / 2;
        for (std::size_t k = 0; k < units;) {
            const std::size_t step = std::min(units - k, kWriteStepUnits);
            DecodeUtf16Units(b_ + 2 * k, step, bigEndian, out_.Room(step));
            out_.Wrote(step);
            k += step;
        }
        Keep(units * 2);  // an odd byte waits for its pair
        if (end_) return true;
        if (!Fill()) return false;
    }
}

// Decodes the valid UTF-8 from the window's position on; returns where it stopped: the window's
// end, or a sequence that is invalid or unfinished.
std::size_t Decoder::DecodeRun(std::size_t from, LenientUtf8Counts& counts)
{
    std::size_t at = from;
    while (at < have_) {
        const std::size_t stop = std::min(have_, at + kWriteStepUnits);
        std::size_t units = 0;
        wchar_t* room = out_.Room(stop - at + kUtf8StepSpare);
        const std::size_t next = at + DecodeValidUtf8(b_ + at, stop - at, have_ - at, room, units, counts);
        out_.Wrote(units);
        if (next < stop) return next;
        at = next;
    }
    return at;
}

// 7-bit text and strict UTF-8; from the first fault on lenient UTF-8 while that can still be the
// better reading (Again when not).
Decoder::Step Decoder::StrictUtf8(unsigned flags, std::wstring& encoding)
{
    Utf8Choice choice;
    for (;;) {
        const std::size_t at = DecodeRun(0, choice.Counts);
        const bool fault = at < have_ && (end_ || !Utf8Unfinished(b_ + at, have_ - at));
        Keep(at);
        if (fault) break;
        if (end_) {
            encoding = choice.Counts.High + choice.Counts.Replaced > 0 ? L"UTF-8" : L"ASCII";
            return Step::Done;
        }
        if (!Fill()) return Step::Failed;
    }
    // A character cut at the size cap is the one fault that a UTF-8 text may end in; it is not shown.
    if ((flags & kDecodeCutAtCap) && end_ && consumed_ > 0 && IncompleteUtf8Tail(b_, have_) == have_) {
        encoding = L"UTF-8";
        return Step::Done;
    }
    const Step step = LenientUtf8(&choice);
    if (step != Step::Done) return step;
    if (!choice.Chosen()) return Step::Again;
    encoding = L"UTF-8";
    return Step::Done;
}

// Lenient UTF-8 from the window's start to the input's end. Valid runs are decoded here, each
// stretch with faults by the system, in a piece that it cannot tell from the whole text: one that
// ends after a run of valid sequences, at the input's end, or before a sentinel. With a choice,
// the units are counted, and decoding gives up (Again) once the text cannot be mostly UTF-8.
Decoder::Step Decoder::LenientUtf8(Utf8Choice* choice)
{
    LenientUtf8Counts ignored;
    LenientUtf8Counts& counts = choice ? choice->Counts : ignored;
    std::size_t at = 0;
    for (;;) {
        at = DecodeRun(at, counts);
        if (at == have_ || (!end_ && Utf8Unfinished(b_ + at, have_ - at))) {
            Keep(at);
            if (end_) return Step::Done;
            if (!Fill()) return Step::Failed;
            at = 0;
            continue;
        }
        std::size_t to = ResyncEnd(at);
        bool sentinel = false;
        if (to == 0) {
            if (end_) {
                to = have_;
            } else if (at > 0 || have_ < block_) {
                // The stretch may reach into the next block: it starts the window, which is filled.
                Keep(at);
                if (!Fill()) return Step::Failed;
                at = 0;
                continue;
            } else {
                to = SentinelCut();  // a whole block of faults
                sentinel = true;
            }
        }
        if (choice && !CountPiece(at, to, *choice)) return Step::Again;
        SystemUtf8(at, to, sentinel);
        at = to;
    }
}

// The end of the first run of kUtf8ResyncBytes of valid sequences after the fault, within the
// window; 0 when there is none. The run starts at a byte that no sequence before it can take in,
// so the system reads what lies before it as in the whole text.
std::size_t Decoder::ResyncEnd(std::size_t fault) const
{
    std::size_t run = SIZE_MAX;
    for (std::size_t i = fault + 1; i < have_;) {
        const std::size_t length = Utf8SequenceAt(b_ + i, have_ - i);
        if (length == 0) {
            run = SIZE_MAX;
            ++i;
            continue;
        }
        if (run == SIZE_MAX) run = i;
        i += length;
        if (i - run >= kUtf8ResyncBytes) return i;
    }
    return 0;
}

// Where a full block that does not end the input may be cut for the system, with sentinels after
// the cut: kUtf8Reach bytes before the block's end at most, at a byte that is no continuation
// byte or after kUtf8Reach of them, so that no sequence before the cut reaches past it.
std::size_t Decoder::SentinelCut() const
{
    const std::size_t n = have_ - kUtf8Reach;
    for (std::size_t back = 0; back <= kUtf8Reach; ++back)
        if (!IsContinuation(b_[n - back])) return n - back;
    return n;
}

// Counts the piece's units for the choice; false once the text cannot be mostly UTF-8.
bool Decoder::CountPiece(std::size_t from, std::size_t to, Utf8Choice& choice) const
{
    for (std::size_t i = from; i < to;) {
        const std::int64_t replaced = choice.Counts.Replaced;
        i = CountUtf8Sequence(b_, to, i, choice.Counts);
        if (choice.Counts.Replaced == replaced || limit_ == UINT64_MAX) continue;
        const std::uint64_t at = consumed_ + i;
        if (choice.Hopeless(limit_ > at ? limit_ - at : 0)) return false;
    }
    return true;
}

// The system's lenient UTF-8 of the window's bytes from to to. A sentinel piece is converted with
// kUtf8Reach line feeds in place of the bytes after it, which give one unit each and are dropped.
void Decoder::SystemUtf8(std::size_t from, std::size_t to, bool sentinel)
{
    std::uint8_t kept[kUtf8Reach];
    std::uint8_t* writable = sentinel ? buffer_.get() + (b_ - buffer_.get()) : nullptr;
    std::size_t n = to - from;
    if (sentinel) {
        std::memcpy(kept, b_ + to, kUtf8Reach);
        std::memset(writable + to, '\n', kUtf8Reach);
        n += kUtf8Reach;
    }
    // Lenient UTF-8 gives at most one unit per byte.
    wchar_t* room = out_.Room(n);
    int got = n <= static_cast<std::size_t>(INT_MAX)
                  ? MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(b_ + from), static_cast<int>(n),
                                        room, static_cast<int>(n))
                  : 0;
    if (sentinel) {
        std::memcpy(writable + to, kept, kUtf8Reach);
        got -= static_cast<int>(kUtf8Reach);
    }
    if (got < 0 || (got == 0 && to > from)) {
        got = static_cast<int>(to - from);  // nothing the system converts: a replacement per byte
        std::fill(room, room + got, L'\uFFFD');
    }
    out_.Wrote(static_cast<std::size_t>(got));
}

// Converts the whole input with the code page; Again when the system cannot.
Decoder::Step Decoder::Convert(std::uint32_t codePage)
{
    if (!Restart()) return Step::Failed;
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be)
        return Utf16(codePage == kCodePageUtf16Be) ? Step::Done : Step::Failed;
    if (codePage == kCodePageUtf8) return LenientUtf8(nullptr);
    CPINFO info{};
    const bool described = GetCPInfo(codePage, &info) && info.MaxCharSize <= 2;
    if (!source_ || !described) {
        // Pages of longer sequences (GB18030, the ISO-2022 family) and pages the system converts
        // without describing them convert in one piece, as does text in memory.
        std::vector<std::uint8_t> storage;
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
        if (!WholeInput(storage, bytes, count)) return Step::Failed;
        return AppendConverted(out_, codePage, 0, bytes, count) ? Step::Done : Step::Again;
    }
    bool lead[256] = {};
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
        for (int c = info.LeadByte[r]; c <= info.LeadByte[r + 1]; ++c) lead[c] = true;
    for (;;) {
        const std::size_t cut = end_ || info.MaxCharSize == 1 ? have_ : DoubleByteCut(b_, have_, lead);
        // These pages give at most one unit per byte.
        if (cut > 0) {
            const int units = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(b_), static_cast<int>(cut),
                                                  out_.Room(cut), static_cast<int>(cut));
            out_.Wrote(units > 0 ? static_cast<std::size_t>(units) : 0);
            if (units <= 0) return Step::Again;
        }
        Keep(cut);
        if (end_) return Step::Done;
        if (!Fill()) return Step::Failed;
    }
}

// The whole input with the code page, else the system's, else 1252, else the bytes as Latin-1.
// A forced page's UTF-8 is named "UTF-8".
bool Decoder::WithCodePage(std::uint32_t codePage, bool detect, bool forced, std::wstring& encoding)
{
    // Detection chooses among 8-bit pages; a UTF-16 default is no such guess to improve on.
    const bool utf16 = codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be;
    if (detect && !utf16) {
        // Detection decodes its sample many times over, into large buffers of its own, and runs
        // several times slower in a heap that still holds a text and a block: they go first.
        if (source_) {
            std::wstring().swap(out_.Text());
            out_.Clear();
            buffer_.reset();
        }
        std::vector<std::uint8_t> storage;
        const std::uint8_t* sample = nullptr;
        std::size_t count = 0;
        if (!DetectionSample(storage, sample, count)) return false;
        codePage = static_cast<std::uint32_t>(DetectCodePage(sample, count, static_cast<std::int32_t>(codePage)));
        if (source_) {
            std::vector<std::uint8_t>().swap(storage);
            buffer_.reset(new std::uint8_t[block_]);
            out_.Text().reserve(expected_ + kUtf8StepSpare);
        }
    }
    const std::uint32_t pages[] = {codePage, GetACP(), kFallbackCodePage};
    for (std::size_t p = 0; p < std::size(pages); ++p) {
        if (std::find(pages, pages + p, pages[p]) != pages + p) continue;  // tried already
        const Step step = Convert(pages[p]);
        if (step == Step::Failed) return false;
        if (step == Step::Done) {
            encoding = forced && pages[p] == kCodePageUtf8 ? std::wstring(L"UTF-8") : NameOfCodePageUsed(pages[p]);
            return true;
        }
    }
    // Nothing converts: the bytes as Latin-1.
    if (!Restart()) return false;
    for (;;) {
        for (std::size_t k = 0; k < have_;) {
            const std::size_t step = std::min(have_ - k, kWriteStepUnits);
            std::copy(b_ + k, b_ + k + step, out_.Room(step));
            out_.Wrote(step);
            k += step;
        }
        Keep(have_);
        if (end_) break;
        if (!Fill()) return false;
    }
    encoding = NameOfCodePageUsed(kFallbackCodePage);
    return true;
}

bool Decoder::Decode(std::uint32_t forced, bool detect, std::int32_t defaultCodePage, unsigned flags,
                     std::wstring& encoding)
{
    const bool dropMarks = flags & kDecodeDropLeadingMark;
    if (!Fill()) return false;
    // The input's first bytes: all of it when shorter than a block, its first four always.
    const std::uint8_t* b = b_;
    const std::size_t n = have_;
    const bool markLe = IsUtf16Mark(b, n, false);
    const bool markBe = !markLe && IsUtf16Mark(b, n, true);
    const bool markUtf8 = IsUtf8Mark(b, n);
    const int markless = forced == 0 && !markLe && !markBe ? MarklessUtf16(b, n) : 0;
    const bool utf16Forced = forced == kCodePageUtf16Le || forced == kCodePageUtf16Be;
    const bool utf16 = utf16Forced || (forced == 0 && (markLe || markBe || markless != 0));
    // UTF-16 has a unit per two bytes, everything else at most one per byte.
    out_.Text().reserve(utf16 ? expected_ / 2 : expected_ + kUtf8StepSpare);

    if (utf16) {
        const bool bigEndian = utf16Forced ? forced == kCodePageUtf16Be : markBe || markless > 0;
        encoding = bigEndian ? L"UTF-16 BE" : L"UTF-16 LE";
        if (markLe || markBe) Keep(2);
        if (dropMarks && !SkipMarks(bigEndian ? kUtf16BeMark : kUtf16LeMark, 2)) return false;
        return Utf16(bigEndian);
    }
    if (markUtf8 && (forced == 0 || forced == kCodePageUtf8)) {
        encoding = L"UTF-8 BOM";
        Keep(3);
        if (dropMarks && !SkipMarks(kUtf8Mark, 3)) return false;
        return LenientUtf8(nullptr) == Step::Done;
    }
    if (forced == kCodePageUtf8) {
        encoding = L"UTF-8";
        return LenientUtf8(nullptr) == Step::Done;
    }
    if (forced != 0) return WithCodePage(forced, false, true, encoding);
    switch (StrictUtf8(flags, encoding)) {
    case Step::Done: return true;
    case Step::Failed: return false;
    case Step::Again: break;
    }
    const std::uint32_t codePage = defaultCodePage != 0 ? static_cast<std::uint32_t>(defaultCodePage) : GetACP();
    return WithCodePage(codePage, detect, false, encoding);
}

// Text much shorter than its reserved room (mostly three-byte characters, double-byte text)
// gives the spare memory back.
void GiveBackRoom(std::wstring& text)
{
    if (text.size() < text.capacity() / 2) text.shrink_to_fit();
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
    TextWriter out(text);
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        DecodeUtf16Units(bytes, count / 2, codePage == kCodePageUtf16Be, out.Room(count / 2));
        out.Wrote(count / 2);
        return true;
    }
    if (!AppendConverted(out, codePage, strict ? MB_ERR_INVALID_CHARS : 0, bytes, count)) {
        std::wstring().swap(text);
        return false;
    }
    // Double-byte text gives back the room its pairs did not need.
    if (text.size() < count / 2) text.shrink_to_fit();
    return true;
}

void DecodeText(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& encoding,
                std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags)
{
    Decoder decoder(bytes, count, text);
    decoder.Decode(forcedCodePage, detect, defaultCodePage, flags, encoding);  // memory never fails to read
    GiveBackRoom(text);
}

LenientUtf8Counts CountLenientUtf8(const std::uint8_t* bytes, std::size_t count)
{
    LenientUtf8Counts counts;
    for (std::size_t i = 0; i < count;) i = CountUtf8Sequence(bytes, count, i, counts);
    return counts;
}

bool MostlyUtf8(const std::uint8_t* bytes, std::size_t count)
{
    Utf8Choice choice;
    for (std::size_t i = 0; i < count;) {
        const std::int64_t replaced = choice.Counts.Replaced;
        i = CountUtf8Sequence(bytes, count, i, choice.Counts);
        // Once the rest cannot make up for the replacements, the text is 8-bit, however long it is.
        if (choice.Counts.Replaced != replaced && choice.Hopeless(count - i)) return false;
    }
    return choice.Chosen();
}

bool IsValidUtf8(const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count;) {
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

bool DecodeBlocks(ByteSource& source, std::size_t expectedBytes, std::wstring& text, std::wstring& encoding,
                  std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                  std::size_t blockBytes, LineBreakKinds* breaks)
{
    Decoder decoder(source, expectedBytes, text, blockBytes);
    if (!decoder.Decode(forcedCodePage, detect, defaultCodePage, flags, encoding)) return false;
    GiveBackRoom(text);
    if (breaks) *breaks = decoder.Breaks();
    return true;
}

bool ReadAndDecodeOpenFile(void* handle, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                           std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                           bool* cut, LineBreakKinds* breaks)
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
        LineBreakKinds kinds;
        if (!DecodeBlocks(source, static_cast<std::size_t>(want), decoded, name, forcedCodePage, detect,
                          defaultCodePage, flags, kDecodeBlockBytes, &kinds))
            return false;
        text.swap(decoded);
        encoding = std::move(name);
        if (cut) *cut = longer;
        if (breaks) *breaks = kinds;
        return true;
    } catch (const std::length_error&) {
        throw std::bad_alloc();  // a text too long for a string is one that memory cannot hold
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
