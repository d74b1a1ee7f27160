/*
 * Builds the link rules of one Lang: the prefix lists come from the Lang where it has its own,
 * else from global, and AddBeginnings fills the lookup tables that MayBeginPrefix reads. Prefixes
 * are lower-cased, and each ASCII first letter is entered in both cases, so the test itself needs
 * no case folding.
 */
#include "defs/LinkRules.h"

#include "uilang/AsciiCase.h"

#include <algorithm>

namespace orlix {

namespace {

// c >> 6 picks the 64-bit word and c & 63 the bit: 'a' (97) is word 1, bit 33.
void SetBit(std::uint64_t* bits, wchar_t c) { bits[c >> 6] |= std::uint64_t(1) << (c & 63); }

// Lower-cases the prefixes (the definition reader already does) and notes how they begin.
void AddBeginnings(WordList& prefixes, LinkRules& rules)
{
    for (auto& prefix : prefixes) {
        for (auto& c : prefix) c = AsciiLower(c);
        if (prefix.empty()) continue;
        const wchar_t c = prefix[0];
        if (c >= 128) {
            rules.OtherFirst += c;
            continue;
        }
        for (const wchar_t first : {c, AsciiUpper(c)}) {
            SetBit(rules.AsciiFirst, first);
            if (prefix.size() == 1) {
                // A one-character prefix may be followed by anything, so all 128 second characters
                // of this row are allowed.
                std::fill_n(rules.AsciiPairs + (first << 7), 128, std::uint8_t(1));
            } else if (prefix[1] >= 128) {
                continue;  // the pair test sends a second character beyond ASCII to AsciiFirst
            } else {
                rules.AsciiPairs[(first << 7) | prefix[1]] = 1;
                rules.AsciiPairs[(first << 7) | AsciiUpper(prefix[1])] = 1;
            }
        }
    }
}

} // namespace

std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global)
{
    auto rules = std::make_shared<LinkRules>();
    rules->Starts = lang.HasOwnLinks ? lang.Links : global.Links;
    rules->Afters = lang.HasOwnLinkafter ? lang.Linkafter : global.Linkafter;
    // With no prefixes there is nothing to mark, and null tells the caller so.
    if (rules->Starts.empty() && rules->Afters.empty()) return nullptr;
    const Lang& endSource = lang.HasOwnLinkend ? lang : global;
    rules->OwnEnds = endSource.HasOwnLinkend;
    if (rules->OwnEnds) rules->Ends = endSource.Linkend;
    AddBeginnings(rules->Starts, *rules);
    AddBeginnings(rules->Afters, *rules);
    std::sort(rules->OtherFirst.begin(), rules->OtherFirst.end());
    return rules;
}

} // namespace orlix
