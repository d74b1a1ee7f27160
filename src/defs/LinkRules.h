#pragma once
// The link rules of one Lang, each taken from the Lang or, where it sets none, from the global
// defaults of global.syntax. Resolved once when the definitions load and held by the Lang, so
// that marking a line's links reads its Lang alone, never the registry that a reload replaces.

#include "defs/CharSet.h"
#include "defs/Lang.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace orlix {

struct LinkRules {
    WordList Starts;  // ASCII lower case; a link includes its start prefix
    WordList Afters;  // ASCII lower case; a link begins after its after-prefix
    CharSet Ends;
    bool OwnEnds = false;  // false: the default end characters, Ends unused

    // Whether a prefix of either list can stand where c is followed by next (ASCII letters in
    // both cases). Nearly no pair of a line's characters passes, so marking skips the others
    // with this test alone.
    bool MayBeginPrefix(wchar_t c, wchar_t next) const
    {
        if ((c | next) < 128) return AsciiPairs[(c << 7) | next];
        if (c < 128) return (AsciiFirst[c >> 6] >> (c & 63)) & 1u;
        return !OtherFirst.empty() && std::binary_search(OtherFirst.begin(), OtherFirst.end(), c);
    }

    std::uint8_t AsciiPairs[128 * 128] = {};  // 1 for each pair of a first and a second character
    std::uint64_t AsciiFirst[2] = {0, 0};   // first character, one bit each
    std::wstring OtherFirst;                // first characters beyond ASCII, sorted
};

// Null when neither prefix list has an entry: such a Lang marks no links.
std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global);

} // namespace orlix
