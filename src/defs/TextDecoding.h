#pragma once
// Files arrive as bytes and are held as UTF-16: reading a file with a byte cap, converting
// with a code page, and deciding a file's encoding from its bytes.

#include "defs/LineBreaks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

// Shown files beyond this are cut: their text must fit a 32-bit process with room to spare.
constexpr std::int64_t kMaxShownFileBytes = 512LL * 1024 * 1024;
// Definition files and JSON themes beyond this are cut: no real definition comes close.
constexpr std::int64_t kMaxDefinitionFileBytes = 4LL * 1024 * 1024;

constexpr std::uint32_t kCodePageUtf16Le = 1200;
constexpr std::uint32_t kCodePageUtf16Be = 1201;
constexpr std::uint32_t kCodePageUtf8 = 65001;

// Reads at most cap bytes from the start of the file. False, with bytes unchanged, when the
// file cannot be opened or sized, when a read fails, or when memory runs out; a file that
// shrinks while it is read yields what it still holds. cut, when given, tells whether the file
// held more than cap bytes.
bool ReadFileBytes(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::int64_t cap,
                   bool* cut = nullptr);

// Opens a file for reading as ReadFileBytes does: others may go on writing, renaming or deleting
// it meanwhile. INVALID_HANDLE_VALUE when it cannot be opened.
void* OpenForReading(const std::wstring& path);

// As ReadFileBytes, for a file the caller opened for reading (positioned at its start).
bool ReadOpenFileBytes(void* file, std::vector<std::uint8_t>& bytes, std::int64_t cap, bool* cut = nullptr);

// Converts count bytes with the code page (1200 and 1201 without the system). strict fails on
// invalid input instead of substituting. Empty input gives empty text and true; failure gives
// empty text and false.
bool ToWide(std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count, std::wstring& text, bool strict);

enum DecodeFlags : unsigned {
    // Every U+FEFF that the text would begin with is left out (the conversion starts after them).
    kDecodeDropLeadingMark = 1,
    // The bytes were cut at a size cap: a UTF-8 sequence broken by the cut does not make the
    // text 8-bit.
    kDecodeCutAtCap = 2,
};

// Decodes a file's bytes and names the encoding used ("UTF-16 LE", "UTF-16 BE", "UTF-8 BOM",
// "UTF-8", "ASCII" or a code page's name). forcedCodePage 0 decides from the bytes; detect lets
// 8-bit text pick a code page from its content; defaultCodePage 0 means the system's ANSI code
// page. Always gives a text; only running out of memory throws. The decoder that DecodeBlocks
// runs over blocks, reading the bytes in place.
void DecodeText(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& encoding,
                std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags = 0);

// Bytes read in order from the start, in pieces of any size, and read again from the start when
// a decision needs them twice.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to count bytes from the current position; got is 0 at the end. False when a read fails.
    virtual bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) = 0;
    // Back to the first byte; false when that cannot be done.
    virtual bool Restart() = 0;
    // The most bytes the source gives from its start, UINT64_MAX when it cannot tell. Decoding
    // stops reading 8-bit text early only within this bound.
    virtual std::uint64_t Limit() const { return UINT64_MAX; }
};

// Bytes in memory as a source, given out in pieces of at most piece bytes.
class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const std::uint8_t* bytes, std::size_t count, std::size_t piece = SIZE_MAX)
        : bytes_(bytes), count_(count), piece_(piece) {}
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override;
    bool Restart() override
    {
        at_ = 0;
        return true;
    }
    std::uint64_t Limit() const override { return count_; }

private:
    const std::uint8_t* bytes_;
    std::size_t count_, piece_, at_ = 0;
};

// Bytes are read and converted in blocks of this size, small enough to stay in the cache.
constexpr std::size_t kDecodeBlockBytes = 128 * 1024;
// The smallest block: more than the bytes a block may keep back for the next one.
constexpr std::size_t kMinDecodeBlockBytes = 16;

// DecodeText of everything the source gives, read and converted block by block with the same
// decoder: the bytes and the whole text are never held together, and the text's storage, reserved
// once for expectedBytes (the count the source is thought to hold), is written once. Only 8-bit
// text whose UTF-8 attempt fails is read a second time, to convert it with its code page, and
// only a code page that the system does not describe as one of single or double bytes has its
// bytes read whole. Text and name are DecodeText's to the unit, whatever the block size, the
// pieces the source reads in and the expected size. False when a read fails; text is then
// unspecified. breaks, when given, gets the text's line breaks, counted as its units were written.
bool DecodeBlocks(ByteSource& source, std::size_t expectedBytes, std::wstring& text, std::wstring& encoding,
                  std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                  std::size_t blockBytes = kDecodeBlockBytes, LineBreakKinds* breaks = nullptr);

// A file's first bytes, at most limit of them, as a source; not a copy. Restart seeks back.
class FileByteSource final : public ByteSource {
public:
    FileByteSource(void* file, std::uint64_t limit) : file_(file), limit_(limit), left_(limit) {}
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override;
    bool Restart() override;
    std::uint64_t Limit() const override { return limit_; }

private:
    void* file_;
    std::uint64_t limit_, left_;
};

// Reads at most cap bytes of a file and decodes them as DecodeText does (kDecodeCutAtCap is added
// when the file was longer), in blocks with DecodeBlocks. False, with text unchanged, when the
// file cannot be read; running out of memory throws std::bad_alloc, with text unchanged.
bool ReadAndDecodeFile(const std::wstring& path, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                       std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                       bool* cut = nullptr);

// As ReadAndDecodeFile, for a file the caller opened for reading (read from its start, wherever
// its position is); breaks as DecodeBlocks gives them.
bool ReadAndDecodeOpenFile(void* file, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                           std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                           bool* cut = nullptr, LineBreakKinds* breaks = nullptr);

// The UTF-16 units that a lenient UTF-8 decoding of the bytes would give, counted without
// decoding: units of 0x80 or more other than U+FFFD, and U+FFFD units (one for each invalid
// sequence, as the system substitutes them, and each one the text holds itself).
struct LenientUtf8Counts {
    std::int64_t High = 0;
    std::int64_t Replaced = 0;
};
LenientUtf8Counts CountLenientUtf8(const std::uint8_t* bytes, std::size_t count);

// Whether text that is not strictly UTF-8 still reads better as lenient UTF-8: it has units of
// 0x80 or more, at least ten for every replacement. Stops as soon as the answer is certain.
bool MostlyUtf8(const std::uint8_t* bytes, std::size_t count);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(const std::uint8_t* bytes, std::size_t count);

inline void DecodeText(const std::vector<std::uint8_t>& bytes, std::wstring& text, std::wstring& encoding,
                       std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags = 0)
{
    DecodeText(bytes.data(), bytes.size(), text, encoding, forcedCodePage, detect, defaultCodePage, flags);
}

} // namespace orlix
