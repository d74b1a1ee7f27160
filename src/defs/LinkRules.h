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
    WordList Starts;  // lower case; a link includes its start prefix
    WordList Afters;  // lower case; a link begins after its after-prefix
    CharSet Ends;
    bool OwnEnds = false;  // false: the default end characters, Ends unused

    // Whether c can begin a prefix of either list (ASCII letters in both cases). Most
    // characters of a line cannot, so marking skips them with this test alone.
    bool MayBeginPrefix(wchar_t c) const
    {
        if (c < 128) return (AsciiFirst[c >> 6] >> (c & 63)) & 1u;
        return !OtherFirst.empty() && std::binary_search(OtherFirst.begin(), OtherFirst.end(), c);
    }

    std::uint64_t AsciiFirst[2] = {0, 0};  // one bit per ASCII character
    std::wstring OtherFirst;               // sorted
};

// Null when neither prefix list has an entry: such a Lang marks no links.
std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global);

} // namespace orlix
