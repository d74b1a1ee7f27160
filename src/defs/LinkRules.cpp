#include "defs/LinkRules.h"

#include "uilang/AsciiCase.h"

namespace orlix {

namespace {

void AddFirstCharacters(const WordList& prefixes, LinkRules& rules)
{
    for (const auto& prefix : prefixes) {
        if (prefix.empty()) continue;
        const wchar_t c = prefix[0];
        if (c >= 128) {
            rules.OtherFirst += c;
            continue;
        }
        for (const wchar_t k : {AsciiLower(c), AsciiUpper(c)}) rules.AsciiFirst[k >> 6] |= std::uint64_t(1) << (k & 63);
    }
}

} // namespace

std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global)
{
    auto rules = std::make_shared<LinkRules>();
    rules->Starts = lang.HasOwnLinks ? lang.Links : global.Links;
    rules->Afters = lang.HasOwnLinkafter ? lang.Linkafter : global.Linkafter;
    if (rules->Starts.empty() && rules->Afters.empty()) return nullptr;
    const Lang& endSource = lang.HasOwnLinkend ? lang : global;
    rules->OwnEnds = endSource.HasOwnLinkend;
    if (rules->OwnEnds) rules->Ends = endSource.Linkend;
    AddFirstCharacters(rules->Starts, *rules);
    AddFirstCharacters(rules->Afters, *rules);
    std::sort(rules->OtherFirst.begin(), rules->OtherFirst.end());
    return rules;
}

} // namespace orlix
