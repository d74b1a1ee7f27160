#include "defs/LinkRules.h"

namespace orlix {

std::shared_ptr<const LinkRules> ResolveLinkRules(const Lang& lang, const Lang& global)
{
    auto rules = std::make_shared<LinkRules>();
    rules->Starts = lang.HasOwnLinks ? lang.Links : global.Links;
    rules->Afters = lang.HasOwnLinkafter ? lang.Linkafter : global.Linkafter;
    if (rules->Starts.empty() && rules->Afters.empty()) return nullptr;
    const Lang& endSource = lang.HasOwnLinkend ? lang : global;
    rules->OwnEnds = endSource.HasOwnLinkend;
    if (rules->OwnEnds) rules->Ends = endSource.Linkend;
    return rules;
}

} // namespace orlix
