#include "engine/Beautify.h"

#include "engine/FormatBraces.h"
#include "engine/FormatJson.h"
#include "engine/FormatLines.h"
#include "engine/FormatMarkup.h"
#include "engine/FormatWriter.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>

namespace orlix {

namespace {

// The output reserved per input character, in eighths, by BeautifyStyle: about what each
// formatter writes on real input, so that the output is not regrown on the way. Regrowing a
// large output copies it and touches twice its memory fresh, which costs more than the
// formatting; reserved memory that is never written costs nothing.
constexpr std::uint64_t kReserveEighths[] = {
    0,   // none
    10,  // braces: re-indented code stays near its size
    16,  // json: minified data grows to about 1.9 times with its line ends and indentation
    12,  // xml: pages grow to about 1.4 times with the indentation of their elements
    10,  // lines: statements broken onto lines of their own
};
static_assert(std::size(kReserveEighths) == BeautifyLines + 1, "one row per formatter style");
// Reserved beyond the growth, so that short inputs are not regrown either.
constexpr std::uint64_t kReserveSlack = 256;

void ReserveOutput(BeautifyStyle style, std::size_t inputLength, std::size_t limit, std::wstring& out)
{
    const std::uint64_t wanted = static_cast<std::uint64_t>(inputLength) / 8 * kReserveEighths[style] +
                                 static_cast<std::uint64_t>(inputLength) % 8 * kReserveEighths[style] / 8 + kReserveSlack;
    const std::uint64_t capped = std::min<std::uint64_t>({wanted, limit, out.max_size()});
    try {
        out.reserve(static_cast<std::size_t>(capped));
    } catch (const std::bad_alloc&) {
        // Without room for the estimate the output may still fit as it grows.
    } catch (const std::length_error&) {
    }
}

} // namespace

bool BeautifyTextOrThrow(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent, int depth)
{
    out.clear();
    const BeautifyStyle style = lang.BeautifyStyle;
    if (style < BeautifyBraces || style > BeautifyLines || depth > kMaxEmbedDepth) return false;
    bool complete = false;
    try {
        FormatWriter w(out, indent);
        w.Limit = FormattedSizeLimit(text.size());
        ReserveOutput(style, text.size(), w.Limit, out);
        switch (style) {
        case BeautifyBraces: FormatBraces(lang, text, w); break;
        case BeautifyJson: FormatJson(text, w); break;
        case BeautifyXml: FormatMarkup(lang, text, w, depth); break;
        default: FormatLines(lang, text, w); break;
        }
        complete = !w.Overflowed;
    } catch (const std::bad_alloc&) {
        std::wstring().swap(out);
        throw;
    } catch (const std::length_error&) {
        // A result longer than a string can hold does not fit either.
        std::wstring().swap(out);
        throw std::bad_alloc();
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

bool BeautifyText(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent, int depth)
{
    try {
        return BeautifyTextOrThrow(lang, text, out, indent, depth);
    } catch (const std::bad_alloc&) {
        // Out of memory on a huge text is a text shown plain, not a failed host.
        return false;
    }
}

} // namespace orlix
