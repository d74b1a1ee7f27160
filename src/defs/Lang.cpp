#include "defs/Lang.h"

namespace orlix {

LangPtr PlainTextLang()
{
    // Made once; released with the library's other statics at unload.
    static const LangPtr plain = [] {
        auto lang = std::make_shared<Lang>();
        lang->Name = L"Text";
        lang->Functions = false;
        return LangPtr(std::move(lang));
    }();
    return plain;
}

} // namespace orlix
