/*
 * Builds a plain-text Lang named Text, without functions, marked PlainText and holding the given
 * link rules.
 */
#include "defs/Lang.h"

#include "defs/LinkRules.h"

namespace orlix {

LangPtr MakePlainTextLang(std::shared_ptr<const LinkRules> links)
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Text";
    lang->Functions = false;
    lang->PlainText = true;
    lang->ResolvedLinks = std::move(links);
    return lang;
}

} // namespace orlix
