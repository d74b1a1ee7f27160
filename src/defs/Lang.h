#pragma once
// One language definition: a .syntax file and its optional .user.syntax overlay in parsed form.
// Filled once by the loader, then only read (also from a print worker), shared by reference count.

#include "defs/CharSet.h"
#include "defs/Style.h"
#include "uilang/WideHash.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orlix {

enum LangMode : std::int32_t { ModeCode = 0, ModeMarkup = 1, ModeIni = 2, ModeDiff = 3, ModeMarkdown = 4, ModeCsv = 5 };
enum BeautifyStyle : std::int32_t { BeautifyNone = 0, BeautifyBraces = 1, BeautifyJson = 2, BeautifyXml = 3, BeautifyLines = 4 };
enum IndentStyle : std::int32_t { IndentUnset = -1, IndentSpaces = 0, IndentTabs = 1 };

using WordList = std::vector<std::wstring>;
using WordSet = std::unordered_set<std::wstring, WideHash, std::equal_to<>>;
using WordStyleMap = std::unordered_map<std::wstring, Style, WideHash, std::equal_to<>>;
using NamePairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Priority at or below which a Lang is hidden from menus and the detect string.
constexpr std::int32_t kHiddenPriority = -1000000;
// Largest indent width of formatted text.
constexpr std::int32_t kMaxIndentSize = 16;
// The markup line state numbers a Lang's embedded languages in 8 bits (0 meaning none), so
// embeddings beyond this many are never entered and are dropped when loading.
constexpr std::size_t kMaxEmbeddings = 255;

struct LinkRules;

struct Lang {
    std::wstring Name;
    std::wstring Path;
    WordList Extensions;
    WordList FileNames;
    WordList Shebang;
    std::int32_t Priority = 0;
    LangMode Mode = ModeCode;
    bool CaseSensitive = true;
    bool Functions = true;
    bool NestedComments = false;
    bool QuoteDoubling = false;
    std::uint8_t Keys = 0;  // 1: a word or string followed by ':' is a Key
    bool CapitalizedTypes = false;
    bool UppercaseConstants = false;
    bool UnitsNeedNumber = true;
    bool RegexLiterals = false;
    bool PlainText = false;  // the built-in plain-text Lang, whichever load made it
    CharSet WordChars;
    CharSet WordBounds;
    CharSet NumberBounds;
    CharSet NumberSeparators;
    CharSet BreakAfter;
    CharSet Operators;
    CharSet String;
    CharSet Char;
    CharSet VariablePrefix;
    CharSet VariableEnclosed;
    CharSet Annotation;
    std::wstring Preprocessor;
    CharSet KeyChars;
    std::wstring Folding;
    wchar_t Escape = 0;
    WordList LineComment;
    WordList LineCommentAtStart;
    WordList HexPrefix;
    WordList StringPrefixes;
    WordList Links;
    bool HasOwnLinks = false;
    CharSet Linkend;
    bool HasOwnLinkend = false;
    WordList Linkafter;
    bool HasOwnLinkafter = false;
    // The three rules above, each resolved against the global defaults by the loader; null for
    // a Lang the loader did not make, which marks links with its own rules alone.
    std::shared_ptr<const LinkRules> ResolvedLinks;
    WordList BlockCommentStarts;
    WordList BlockCommentEnds;
    WordList MultilineStringStarts;
    WordList MultilineStringEnds;
    WordList VerbatimString;
    WordStyleMap WordStyles;
    WordStyleMap LineStyles;
    std::int32_t LineScan = 120;
    NamePairs EmbedTag;
    NamePairs EmbedPi;
    std::wstring EmbedFence;
    std::vector<std::shared_ptr<const Lang>> EmbeddedLangs;
    orlix::BeautifyStyle BeautifyStyle = BeautifyNone;
    std::int32_t IndentSize = 0;
    orlix::IndentStyle IndentStyle = IndentUnset;
    WordSet VoidElements;
    WordSet RawElements;
    WordSet BreakBefore;
    WordSet IndentBefore;

    Lang() = default;
    Lang(const Lang&) = delete;
    Lang& operator=(const Lang&) = delete;
    Lang(Lang&&) = default;
    Lang& operator=(Lang&&) = default;

    // Word tests and literal scanners; they allocate nothing.
    bool IsWordStart(wchar_t c) const;
    bool IsWordChar(wchar_t c) const;
    Style KeywordStyle(const wchar_t* text, size_t length) const;
    bool MatchFixedAt(const wchar_t* line, size_t length, size_t pos, std::wstring_view marker) const;
    // Position after the closing backtick, or -1 when the literal goes on in the next line.
    int ScanTemplateLiteral(const wchar_t* line, int length, int start, std::uint8_t* styles) const;
    bool RegexAllowedAt(const wchar_t* line, int pos) const;
    // The Style that the [Lines] rules give the whole line, or -1.
    int LineRuleStyle(const wchar_t* line, int length) const;
};

using LangPtr = std::shared_ptr<const Lang>;

// Default of the TabWidth setting, also the tab width when no setting gives one.
constexpr std::int32_t kDefaultTabWidth = 4;

// The one tab width of text in lang, for the view, the Documents, the formatter and printing:
// the language's indentsize when it has one, else the setting, else the setting's default.
inline std::int32_t TabWidthFor(const Lang* lang, std::int32_t setting)
{
    if (lang && lang->IndentSize > 0) return lang->IndentSize;
    return setting > 0 ? setting : kDefaultTabWidth;
}

// The built-in plain-text Lang ("Text", no functions) of the registry's current content: not in
// its lists, but with the global link rules of the same load. Every load makes a new one, so it
// is told apart by Lang::PlainText, not by its address.
LangPtr PlainTextLang();
// A plain-text Lang with the given link rules (null: none); the registry holds the one in use.
LangPtr MakePlainTextLang(std::shared_ptr<const LinkRules> links);

} // namespace orlix
