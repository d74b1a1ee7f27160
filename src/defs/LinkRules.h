#pragma once
// The link rules of one Lang, each taken from the Lang or, where it sets none, from the global
// defaults of global.syntax. Resolved once when the definitions load and held by the Lang, so
// that marking a line's links reads its Lang alone, never the registry that a reload replaces.

#include "defs/CharSet.h"
#include "defs/Lang.h"

#include <memory>
#include <string>

namespace orlix {

struct LinkRules {
    WordList Starts;  // lower case; a link includes its start prefix
    WordList Afters;  // lower case; a link begins after its after-prefix
    CharSet Ends;
    bool OwnEnds = false;  // false: the default end characters, Ends unused
};

// Null when neither prefix list has an entry: such a Lang marks no links.
std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global);

} // namespace orlix
