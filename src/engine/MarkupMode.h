#pragma once
// Markup mode: tags, attributes, quoted values, entities, comments, character data, processing
// instructions and declarations. The content of chosen elements and processing instructions and
// the front matter of a document are tokenized by an embedded code-mode Lang, whose own state
// rides in the high half of the markup state.
//
// Markup LineState:
//   0-7   kind (markup_state::Kind); any other value is treated as Text
//   8-15  embedding number: 0 none, else the index into Lang::EmbeddedLangs plus 1; the entries
//         are the EmbedTag pairs, then the EmbedPi pairs, then the EmbedFence
//   16-31 the code-mode LineState of the embedded Lang

#include "defs/CharClass.h"
#include "defs/Lang.h"
#include "engine/LineState.h"

#include <cstdint>
#include <string_view>

namespace orlix {

namespace markup_state {
enum Kind : std::uint32_t {
    InText = 0,
    InTag = 1,
    DoubleQuoted = 2,       // attribute value in '"'
    SingleQuoted = 3,       // attribute value in '\''
    InComment = 4,
    InCData = 5,
    InProcessing = 6,       // processing instruction
    InDeclaration = 7,
    InDeclarationSubset = 8,  // the bracketed part of a declaration
    Embedded = 9,           // content tokenized by an embedded Lang
    FrontMatterMayStart = 10,
    InFrontMatter = 11,
};

inline std::uint32_t KindOf(LineState s) { return s & 0xFF; }
inline std::uint32_t EmbeddingOf(LineState s) { return (s >> 8) & 0xFF; }
inline LineState EmbeddedStateOf(LineState s) { return s >> 16; }
inline LineState Make(std::uint32_t kind, std::uint32_t embedding, LineState embedded)
{
    return (kind & 0xFF) | ((embedding & 0xFF) << 8) | ((embedded & 0xFFFF) << 16);
}
} // namespace markup_state

// The markers of the constructs that run until their closer, over lines if need be: the
// tokenizer, its state pass and the formatter read the same ones.
inline constexpr std::wstring_view kMarkupCommentOpen = L"<!--", kMarkupCommentClose = L"-->";
inline constexpr std::wstring_view kMarkupCDataOpen = L"<![CDATA[", kMarkupCDataClose = L"]]>";
inline constexpr std::wstring_view kMarkupProcessingOpen = L"<?", kMarkupProcessingClose = L"?>";

// The characters of a tag's or an instruction's name.
inline bool IsMarkupNameChar(wchar_t c)
{
    return IsLetterOrDigit(c) || c == L'-' || c == L'.' || c == L':' || c == L'_' || c >= 0x80;
}

// The embedding that an opening tag's name starts for its content, and the one that an
// instruction's name starts; 0 for none.
std::uint32_t EmbedTagNumber(const Lang& lang, std::wstring_view name);
std::uint32_t EmbedPiNumber(const Lang& lang, std::wstring_view name);

// Tokenizes one line; state is read at the start and replaced by the state at the end.
// styles is absent (state only) or one pre-filled byte per character of the line.
void TokenizeMarkup(const Lang& lang, const wchar_t* line, int length, LineState& state,
                    std::uint8_t* styles);

// TokenizeMarkup without styles, the same end state; it steps over what cannot change it.
void MarkupEndState(const Lang& lang, const wchar_t* line, int length, LineState& state);

} // namespace orlix
