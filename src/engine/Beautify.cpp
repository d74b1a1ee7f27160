#include "engine/Beautify.h"

#include "engine/FormatBraces.h"
#include "engine/FormatJson.h"
#include "engine/FormatLines.h"
#include "engine/FormatMarkup.h"
#include "engine/FormatWriter.h"

#include <new>
#include <stdexcept>

namespace orlix {

bool BeautifyText(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent, int depth)
{
    out.clear();
    const BeautifyStyle style = lang.BeautifyStyle;
    if (style < BeautifyBraces || style > BeautifyLines || depth > kMaxEmbedDepth) return false;
    bool complete = false;
    try {
        out.reserve(text.size() + text.size() / 4);
        FormatWriter w(out, indent);
        w.Limit = FormattedSizeLimit(text.size());
        switch (style) {
        case BeautifyBraces: FormatBraces(lang, text, w); break;
        case BeautifyJson: FormatJson(text, w); break;
        case BeautifyXml: FormatMarkup(lang, text, w, depth); break;
        default: FormatLines(lang, text, w); break;
        }
        complete = !w.Overflowed;
    } catch (const std::bad_alloc&) {
        // Out of memory on a huge text is a text shown plain, not a failed host.
    } catch (const std::length_error&) {
    }
    if (!complete) {
        std::wstring().swap(out);
        return false;
    }
    // Lines end in LF; a line may also carry the line end of an unterminated quote or string
    // of the input, so every line end at the very end goes.
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
    return true;
}

} // namespace orlix
