/*
 * Fills a 65,536-entry class table once and publishes it through an atomic pointer. The first 256
 * entries copy the fixed Latin-1 classes, and the rest map the system's CT_CTYPE1 types to
 * CharClassBit flags. The header's lookups read that pointer and only call BuildSystemCharClasses
 * while it is still null.
 */
#include "defs/CharClass.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace orlix {
namespace {

constexpr unsigned kCodeUnits = 0x10000;

std::uint8_t g_system[kCodeUnits];
std::once_flag g_systemOnce;

void BuildSystemTable()
{
    for (unsigned c = 0; c < 256; ++c) g_system[c] = detail::kLatin1Classes[c];
    // One call for every code unit from U+0100 up, never one per character.
    std::vector<wchar_t> units(kCodeUnits - 0x100);
    std::vector<WORD> types(units.size(), 0);
    for (unsigned c = 0x100; c < kCodeUnits; ++c) units[c - 0x100] = static_cast<wchar_t>(c);
    if (!GetStringTypeW(CT_CTYPE1, units.data(), static_cast<int>(units.size()), types.data()))
        std::fill(types.begin(), types.end(), WORD(0));
    for (unsigned c = 0x100; c < kCodeUnits; ++c) {
        const WORD t = types[c - 0x100];
        std::uint8_t bits = 0;
        if (t & C1_ALPHA) bits |= kCharLetter;
        if (t & C1_DIGIT) bits |= kCharDigit;
        if (t & C1_SPACE) bits |= kCharSpace;
        if (t & C1_PUNCT) bits |= kCharPunct;
        if (t & C1_UPPER) bits |= kCharUpper;
        if (t & C1_LOWER) bits |= kCharLower;
        // Anything that is not a letter, digit, space or punctuation counts as control, as in the
        // Latin-1 table. If GetStringTypeW failed, every unit from U+0100 up lands here.
        if (!(bits & (kCharLetter | kCharDigit | kCharSpace | kCharPunct))) bits |= kCharControl;
        g_system[c] = bits;
    }
}

} // namespace

namespace detail {
std::atomic<const std::uint8_t*> g_systemCharClasses{nullptr};

const std::uint8_t* BuildSystemCharClasses()
{
    std::call_once(g_systemOnce, [] {
        BuildSystemTable();
        // The release store pairs with the acquire load in SystemCharClasses, so any reader that
        // sees the pointer also sees the filled table.
        g_systemCharClasses.store(g_system, std::memory_order_release);
    });
    return g_system;
}
} // namespace detail

} // namespace orlix
