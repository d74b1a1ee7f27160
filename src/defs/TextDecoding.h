#pragma once
// Files arrive as bytes and are held as UTF-16: reading a file with a byte cap, converting
// with a code page, and deciding a file's encoding from its bytes.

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
// page. Always gives a text; only running out of memory throws.
void DecodeText(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& encoding,
                std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags = 0);

// Reads at most cap bytes of a file and decodes them as DecodeText does (kDecodeCutAtCap is added
// when the file was longer). Text that is 7-bit or valid UTF-8 is decoded inside its own buffer,
// so opening such a file needs no second buffer for its bytes. False, with text unchanged, when
// the file cannot be read or memory runs out.
bool ReadAndDecodeFile(const std::wstring& path, std::int64_t cap, std::wstring& text, std::wstring& encoding,
                       std::uint32_t forcedCodePage, bool detect, std::int32_t defaultCodePage, unsigned flags,
                       bool* cut = nullptr);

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
