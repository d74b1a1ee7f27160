#include "engine/Beautify.h"

#include "engine/FormatJson.h"
#include "engine/FormatMarkup.h"
#include "engine/FormatWriter.h"

#include <new>
#include <stdexcept>

namespace orlix {

namespace {

bool HasFormatter(BeautifyStyle style)
{
    // Braces and lines are not formatted yet: their languages keep the plain view.
    return style == BeautifyJson || style == BeautifyXml;
}

} // namespace

bool BeautifyText(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent, int depth)
{
    out.clear();
    if (!HasFormatter(lang.BeautifyStyle) || depth > kMaxEmbedDepth) return false;
    bool complete = false;
    try {
        out.reserve(text.size() + text.size() / 4);
        FormatWriter w(out, indent);
        w.Limit = FormattedSizeLimit(text.size());
        if (lang.BeautifyStyle == BeautifyJson)
            FormatJson(text, w);
        else
            FormatMarkup(lang, text, w, depth);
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
