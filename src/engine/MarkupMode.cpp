/*
 * Tokenizes one line of markup into per-character styles and carries a packed line state (kind,
 * embedding number, embedded code-mode state) from line to line. TokenizeMarkup and MarkupEndState
 * each build a MarkupLine from the incoming state and call Run once. Run switches on the current
 * kind, and each step handler styles a span, may change the kind and returns where to go on. A tag
 * or instruction whose name matches one of the Lang's embedding pairs hands its content to
 * TokenizeCode with the embedded Lang, whose state lives in embedded_. Front matter opens only
 * from kind FrontMatterMayStart, on a "---" fence line.
 */
#include "engine/MarkupMode.h"

#include "defs/CharClass.h"
#include "defs/Style.h"
#include "defs/TextFunctions.h"
#include "engine/CodeMode.h"
#include "engine/LiteralScanners.h"

#include <string_view>

namespace orlix {

namespace {

using namespace markup_state;

// An entity name runs at most this many characters between '&' and ';'.
constexpr int kMaxEntityName = 11;

// True when text stands at pos; false when fewer than text.size() characters remain, so a marker
// cut off by the line end never matches.
bool At(const wchar_t* line, int length, int pos, std::wstring_view text)
{
    if (length - pos < static_cast<int>(text.size())) return false;
    // Compared here rather than by the library: the texts are a few characters long.
    for (size_t i = 0; i < text.size(); ++i)
        if (line[pos + static_cast<int>(i)] != text[i]) return false;
    return true;
}

// The first position at or after from where prefix and then name stand, ignoring ASCII case;
// -1 when there is none.
int FindIgnoringCase(const wchar_t* line, int length, int from, std::wstring_view prefix,
                     std::wstring_view name)
{
    // n is the length of prefix plus name, and the loop stops once fewer than n characters remain,
    // so both views stay inside the line; "</" and "style" need 7 characters from k.
    const int n = static_cast<int>(prefix.size() + name.size());
    for (int k = from; k < length && length - k >= n; ++k)
        if (EqualsAsciiNoCase(std::wstring_view(line + k, prefix.size()), prefix) &&
            EqualsAsciiNoCase(std::wstring_view(line + k + prefix.size(), name.size()), name))
            return k;
    return -1;
}

int FindExact(const wchar_t* line, int length, int from, std::wstring_view text)
{
    // The search covers only the rest of the line from from, and adding from makes the found
    // offset absolute again.
    const std::wstring_view rest(line + from, static_cast<size_t>(length - from));
    const size_t at = rest.find(text);
    return at == std::wstring_view::npos ? -1 : from + static_cast<int>(at);
}

int NameEnd(const wchar_t* line, int length, int from)
{
    // Returns from itself when line[from] is no name character, which callers read as an empty
    // name.
    int e = from;
    while (e < length && IsMarkupNameChar(line[e])) ++e;
    return e;
}

// The line is "---" apart from blanks around it.
bool IsFenceLine(const wchar_t* line, int length, int& dashes)
{
    // b is the first non-blank and e one past the last: "  ---  " gives b 2 and e 5, three dashes,
    // and dashes 2 tells the caller where to style them; "----" or "--- x" fail.
    int b = SkipSpaces(line, length, 0);
    int e = length;
    while (e > b && IsSpace(line[e - 1])) --e;
    dashes = b;
    return e - b == 3 && At(line, length, b, L"---");
}

// The fields kind_, embedding_ and embedded_ are the unpacked state, which the steps change; State
// packs them back for the next line.
class MarkupLine {
public:
    // skipping: state only, stepping over the characters that cannot change the state at once.
    MarkupLine(const Lang& lang, const wchar_t* line, int length, LineState state, std::uint8_t* styles,
               bool skipping = false)
        : lang_(lang), line_(line), length_(length), styles_(skipping ? nullptr : styles), skipping_(skipping),
          kind_(KindOf(state)), embedding_(EmbeddingOf(state)), embedded_(EmbeddedStateOf(state))
    {
        // A kind beyond InFrontMatter, Embedded with no embedding number, or a wait for front
        // matter in a Lang with no EmbedFence cannot be continued, so the line starts as text.
        if (kind_ > InFrontMatter || (kind_ == Embedded && embedding_ == 0) ||
            (kind_ == FrontMatterMayStart && lang_.EmbedFence.empty()))
            Reset(InText);
    }

    LineState Run()
    {
        // When FrontMatterStart returns false it has already reset to InText, so the loop below
        // reads the line as ordinary text.
        if (kind_ == FrontMatterMayStart && FrontMatterStart()) return State();
        if (kind_ == InFrontMatter) {
            FrontMatterLine();
            return State();
        }
        int p = 0;
        while (p < length_) {
            switch (kind_) {
            case InTag: p = TagStep(p); break;
            case DoubleQuoted: p = AttributeValue(p, L'"'); break;
            case SingleQuoted: p = AttributeValue(p, L'\''); break;
            case InComment: p = Closed(p, kMarkupCommentClose, Style::Comment); break;
            case InCData: p = Closed(p, kMarkupCDataClose, Style::String); break;
            case InProcessing: p = Closed(p, kMarkupProcessingClose, Style::Preprocessor); break;
            case InDeclaration:
            case InDeclarationSubset: p = Declaration(p); break;
            case Embedded: p = EmbeddedContent(p); break;
            default: p = TextStep(p); break;
            }
        }
        return State();
    }

private:
    LineState State() const { return Make(kind_, embedding_, embedded_); }

    void Reset(std::uint32_t kind)
    {
        kind_ = kind;
        embedding_ = 0;
        embedded_ = 0;
    }

    size_t TagPairs() const { return lang_.EmbedTag.size(); }

    // Embedding numbers count from 1, and the embedding > 0 test rejects 0 before i is used; a
    // missing entry or an empty pointer both give nullptr.
    const Lang* EmbeddedLang(std::uint32_t embedding) const
    {
        const size_t i = embedding - 1;
        return embedding > 0 && i < lang_.EmbeddedLangs.size() ? lang_.EmbeddedLangs[i].get() : nullptr;
    }

    // Kind 10: true when the line was handled here; false when it is ordinary text.
    bool FrontMatterStart()
    {
        // A blank line leaves the kind at FrontMatterMayStart, so front matter may still begin on
        // a later line.
        if (IsBlank(std::wstring_view(line_, static_cast<size_t>(length_)))) return true;
        int dashes = 0;
        // The fence's number follows the EmbedTag pairs and the EmbedPi pairs: 2 tag pairs and 1
        // instruction pair give 4, that is EmbeddedLangs[3]. No front matter opens when it exceeds
        // kMaxEmbeddings.
        const size_t fence = TagPairs() + lang_.EmbedPi.size() + 1;
        Reset(InText);
        if (!IsFenceLine(line_, length_, dashes) || fence > kMaxEmbeddings) return false;
        MarkStyle(styles_, dashes, dashes + 3, Style::Preprocessor);
        kind_ = InFrontMatter;
        embedding_ = static_cast<std::uint32_t>(fence);
        return true;
    }

    void FrontMatterLine()
    {
        int dashes = 0;
        // A closing fence is styled and text resumes; any other line goes whole to the fence's
        // Lang, with embedded_ carrying its state across lines.
        if (IsFenceLine(line_, length_, dashes)) {
            MarkStyle(styles_, dashes, dashes + 3, Style::Preprocessor);
            Reset(InText);
            return;
        }
        if (const Lang* fenceLang = EmbeddedLang(embedding_))
            TokenizeCode(*fenceLang, line_, length_, 0, embedded_, styles_);
    }

    // The first position at or after p holding c, d or e, or the length.
    int SkipTo(int p, wchar_t c, wchar_t d, wchar_t e) const
    {
        while (p < length_ && line_[p] != c && line_[p] != d && line_[p] != e) ++p;
        return p;
    }

    int TextStep(int p)
    {
        const wchar_t c = line_[p];
        if (c == L'<') return TagOpen(p);
        // An entity never reaches past a '<': only a tag changes the state of text.
        if (skipping_) return SkipTo(p + 1, L'<', L'<', L'<');
        if (c == L'&') return Entity(p);
        return p + 1;
    }

    int TagOpen(int p)
    {
        // The comment and character-data openers both begin with "<!", so they are tested before
        // the declaration; 4 and 9 are their lengths.
        if (At(line_, length_, p, kMarkupCommentOpen)) {
            MarkStyle(styles_, p, p + 4, Style::Comment);
            Reset(InComment);
            return p + 4;
        }
        if (At(line_, length_, p, kMarkupCDataOpen)) {
            MarkStyle(styles_, p, p + 9, Style::String);
            Reset(InCData);
            return p + 9;
        }
        if (At(line_, length_, p, kMarkupProcessingOpen)) return ProcessingOpen(p);
        if (At(line_, length_, p, L"<!")) {
            MarkStyle(styles_, p, p + 2, Style::Preprocessor);
            Reset(InDeclaration);
            return p + 2;
        }
        const bool closing = At(line_, length_, p, L"</");
        const int nameStart = p + (closing ? 2 : 1);
        const int nameEnd = NameEnd(line_, length_, nameStart);
        // A '<' followed by no name character is stepped over unstyled as text, while "</" with no
        // name still enters a tag.
        if (nameEnd == nameStart && !closing) return p + 1;
        MarkStyle(styles_, p, nameStart, Style::Punctuation);
        MarkStyle(styles_, nameStart, nameEnd, Style::Tag);
        Reset(InTag);
        // Only an opening tag can start embedded content; the number waits in embedding_ until
        // TagStep reaches the tag's '>'.
        if (!closing)
            embedding_ = EmbedTagNumber(lang_, std::wstring_view(line_ + nameStart, static_cast<size_t>(nameEnd - nameStart)));
        return nameEnd;
    }

    int ProcessingOpen(int p)
    {
        int nameEnd = NameEnd(line_, length_, p + 2);
        // An empty name followed by '=' takes the '=' as its name, so "<?=" is matched against the
        // EmbedPi names as "=".
        if (nameEnd == p + 2 && nameEnd < length_ && line_[nameEnd] == L'=') ++nameEnd;
        MarkStyle(styles_, p, nameEnd, Style::Preprocessor);
        Reset(InProcessing);
        const std::uint32_t number =
            EmbedPiNumber(lang_, std::wstring_view(line_ + p + 2, static_cast<size_t>(nameEnd - (p + 2))));
        // An embedding instruction enters Embedded at once, since no '>' stands between its name
        // and its content; embedded_ is 0 after Reset.
        if (number) {
            kind_ = Embedded;
            embedding_ = number;
        }
        return nameEnd;
    }

    int Entity(int p)
    {
        // Up to kMaxEntityName characters may stand between '&' and ';': "&amp;" at p 0 finds ';'
        // at 4 and styles 0 to 5.
        for (int k = p + 1; k < length_ && k - (p + 1) <= kMaxEntityName; ++k) {
            const wchar_t c = line_[k];
            if (c == L';') {
                MarkStyle(styles_, p, k + 1, Style::Entity);
                return k + 1;
            }
            // A '<' or a blank ends the search, and the '&' is then stepped over alone as text.
            if (c == L'<' || IsSpace(c)) break;
        }
        return p + 1;
    }

    int TagStep(int p)
    {
        const wchar_t c = line_[p];
        if (c == L'>') {
            MarkStyle(styles_, p, p + 1, Style::Punctuation);
            // "/>" closes an element with no content to embed; any other '>' of a tag with an
            // embedding number starts Embedded with a fresh code state.
            if (embedding_ == 0 || (p > 0 && line_[p - 1] == L'/')) Reset(InText);
            else {
                kind_ = Embedded;
                embedded_ = 0;
            }
            return p + 1;
        }
        if (c == L'"' || c == L'\'') {
            MarkStyle(styles_, p, p + 1, Style::String);
            kind_ = c == L'"' ? DoubleQuoted : SingleQuoted;
            return p + 1;
        }
        if (c == L'/' || c == L'=' || c == L'?') {
            MarkStyle(styles_, p, p + 1, Style::Punctuation);
            return p + 1;
        }
        // Names and the characters between them hold none of the characters above.
        if (skipping_) return SkipTo(p + 1, L'>', L'"', L'\'');
        if (IsSpace(c)) return p + 1;
        // An attribute name runs over name characters; any other character is styled Attribute
        // alone.
        const int e = IsMarkupNameChar(c) ? NameEnd(line_, length_, p) : p + 1;
        MarkStyle(styles_, p, e, Style::Attribute);
        return e;
    }

    int AttributeValue(int p, wchar_t quote)
    {
        int q = p;
        while (q < length_ && line_[q] != quote) ++q;
        // With no closing quote on the line, the rest is string and the quoted kind carries to the
        // next line.
        if (q >= length_) {
            MarkStyle(styles_, p, length_, Style::String);
            return length_;
        }
        MarkStyle(styles_, p, q + 1, Style::String);
        kind_ = InTag;
        return q + 1;
    }

    // Comments, character data and processing instructions: up to their closer.
    int Closed(int p, std::wstring_view closer, Style style)
    {
        const int at = FindExact(line_, length_, p, closer);
        // With no closer on the line, the rest takes the style and the kind is kept, so the
        // construct goes on in the next line.
        if (at < 0) {
            MarkStyle(styles_, p, length_, style);
            return length_;
        }
        const int end = at + static_cast<int>(closer.size());
        MarkStyle(styles_, p, end, style);
        Reset(InText);
        return end;
    }

    int Declaration(int p)
    {
        int q = p;
        while (q < length_) {
            const wchar_t c = line_[q++];
            // Inside the bracketed subset a '>' does not end the declaration; only ']' leaves it.
            // The whole span read, its '>' included, is styled Preprocessor.
            if (kind_ == InDeclaration) {
                if (c == L'[') kind_ = InDeclarationSubset;
                else if (c == L'>') {
                    Reset(InText);
                    break;
                }
            } else if (c == L']') {
                kind_ = InDeclaration;
            }
        }
        MarkStyle(styles_, p, q, Style::Preprocessor);
        return q;
    }

    int EmbeddedContent(int p)
    {
        const size_t i = embedding_ - 1;
        const bool element = i < TagPairs();
        // The embedded tokenizer gets contentEnd as its length, so it never reads the closer; an
        // element's closer is "</" and its name in any ASCII case.
        const int closer = element ? FindIgnoringCase(line_, length_, p, L"</", lang_.EmbedTag[i].first)
                                   : FindExact(line_, length_, p, kMarkupProcessingClose);
        const int contentEnd = closer < 0 ? length_ : closer;
        if (const Lang* embeddedLang = EmbeddedLang(embedding_))
            TokenizeCode(*embeddedLang, line_, contentEnd, p, embedded_, styles_);
        else
            MarkStyle(styles_, p, contentEnd, element ? Style::Text : Style::Preprocessor);
        if (closer < 0) return length_;
        Reset(InText);
        // An element returns at its "</", so TextStep then opens the closing tag; an instruction's
        // "?>" is styled and stepped over here.
        if (element) return closer;
        MarkStyle(styles_, closer, closer + 2, Style::Preprocessor);
        return closer + 2;
    }

    const Lang& lang_;
    const wchar_t* line_;
    int length_;
    std::uint8_t* styles_;
    const bool skipping_;
    std::uint32_t kind_;
    std::uint32_t embedding_;
    // The embedded Lang's code-mode state; Make keeps only its low 16 bits.
    LineState embedded_;
};

} // namespace

std::uint32_t EmbedTagNumber(const Lang& lang, std::wstring_view name)
{
    std::uint32_t number = 0;
    // The last matching pair wins, and pairs past kMaxEmbeddings are never matched; the number is
    // the index plus 1.
    for (size_t i = 0; i < lang.EmbedTag.size() && i < kMaxEmbeddings; ++i) {
        const std::wstring_view pair = lang.EmbedTag[i].first;
        if (pair.size() != name.size()) continue;
        if (lang.CaseSensitive ? pair == name : EqualsAsciiNoCase(name, pair)) number = static_cast<std::uint32_t>(i + 1);
    }
    return number;
}

std::uint32_t EmbedPiNumber(const Lang& lang, std::wstring_view name)
{
    std::uint32_t number = 0;
    for (size_t i = 0; i < lang.EmbedPi.size(); ++i) {
        // Instruction numbers follow the tag pairs, so with 2 tag pairs EmbedPi[0] gets 3; names
        // compare in any ASCII case whatever lang.CaseSensitive says.
        const size_t n = lang.EmbedTag.size() + 1 + i;
        if (n > kMaxEmbeddings) break;
        if (EqualsAsciiNoCase(name, lang.EmbedPi[i].first)) number = static_cast<std::uint32_t>(n);
    }
    return number;
}

void TokenizeMarkup(const Lang& lang, const wchar_t* line, int length, LineState& state,
                    std::uint8_t* styles)
{
    // Each line gets a fresh MarkupLine, because all that carries over lives in state.
    state = MarkupLine(lang, line, length, state, styles).Run();
}

void MarkupEndState(const Lang& lang, const wchar_t* line, int length, LineState& state)
{
    // In skipping mode no styles are written and text and tag runs jump to the next character that
    // can change the kind, yet the end state is the same.
    state = MarkupLine(lang, line, length, state, nullptr, true).Run();
}

} // namespace orlix
