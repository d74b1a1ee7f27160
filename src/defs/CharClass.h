#pragma once
// Character classes shared by the tokenizers, the word tests and the text functions.
//
// Below U+0100 the classes come from a fixed table, so that every system and code page gives
// the same Latin-1 behaviour; from U+0100 up they are the system's character types, read once
// into a 65,536-entry table on first use. Lookups allocate nothing and make no system call.

#include "uilang/AsciiCase.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orlix {

enum CharClassBit : std::uint8_t {
    kCharLetter = 1,
    kCharDigit = 2,
    kCharSpace = 4,
    kCharPunct = 8,
    kCharUpper = 16,
    kCharLower = 32,
    kCharHex = 64,
    kCharControl = 128,
};

namespace detail {
constexpr std::uint8_t Latin1ClassOf(unsigned c)
{
    const bool asciiUpper = c >= 'A' && c <= 'Z';
    const bool asciiLower = c >= 'a' && c <= 'z';
    const bool upper = asciiUpper || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE);
    const bool lower = asciiLower || c == 0xB5 || (c >= 0xDF && c <= 0xF6) || c >= 0xF8;
    const bool letter = upper || lower || c == 0xAA || c == 0xBA;
    const bool digit = c >= '0' && c <= '9';
    const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
    const bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    const bool punct = !letter && !digit && !space &&
                       ((c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7);
    std::uint8_t bits = 0;
    if (letter) bits |= kCharLetter;
    if (digit) bits |= kCharDigit;
    if (space) bits |= kCharSpace;
    if (punct) bits |= kCharPunct;
    if (upper) bits |= kCharUpper;
    if (lower) bits |= kCharLower;
    if (hex) bits |= kCharHex;
    if (!letter && !digit && !space && !punct) bits |= kCharControl;
    return bits;
}

constexpr std::array<std::uint8_t, 256> MakeLatin1Table()
{
    std::array<std::uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) t[c] = Latin1ClassOf(c);
    return t;
}

inline constexpr auto kLatin1Classes = MakeLatin1Table();
static_assert(kLatin1Classes['A'] == (kCharLetter | kCharUpper | kCharHex));
static_assert(kLatin1Classes[0xD7] == kCharPunct && kLatin1Classes[0xF7] == kCharPunct);
static_assert(kLatin1Classes[0xA0] == kCharSpace && kLatin1Classes[0x7F] == kCharControl);

// The table for every code unit once built, else null. Lookups run per character in every
// tokenizer and scorer, so the built table is one atomic load away, not a call_once.
extern std::atomic<const std::uint8_t*> g_systemCharClasses;
// Builds the table on first call (thread-safe) and publishes it; then constant.
const std::uint8_t* BuildSystemCharClasses();

inline const std::uint8_t* SystemCharClasses()
{
    const std::uint8_t* table = g_systemCharClasses.load(std::memory_order_acquire);
    return table ? table : BuildSystemCharClasses();
}
}

inline std::uint8_t CharClassOf(wchar_t c)
{
    const auto u = static_cast<std::uint16_t>(c);
    return u < 0x100 ? detail::kLatin1Classes[u] : detail::SystemCharClasses()[u];
}

inline bool IsLetter(wchar_t c) { return CharClassOf(c) & kCharLetter; }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool IsLetterOrDigit(wchar_t c) { return CharClassOf(c) & (kCharLetter | kCharDigit); }
inline bool IsSpace(wchar_t c) { return CharClassOf(c) & kCharSpace; }
inline bool IsPunct(wchar_t c) { return CharClassOf(c) & kCharPunct; }
inline bool IsUpper(wchar_t c) { return CharClassOf(c) & kCharUpper; }
inline bool IsLower(wchar_t c) { return CharClassOf(c) & kCharLower; }
// The value of an ASCII hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
inline bool IsHexDigit(wchar_t c) { return HexDigitValue(c) >= 0; }

} // namespace orlix
