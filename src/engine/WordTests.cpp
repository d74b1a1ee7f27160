/*
 * Character tests and keyword lookup for a Lang. IsWordStart and IsWordChar classify a character
 * from its CharClass bits, the underscore, non-ASCII rules and the language's WordChars.
 * KeywordStyle maps a whole word to its Style, lower-casing ASCII first when the language ignores
 * case. MatchFixedAt uses IsWordChar to decide whether a letter-led marker stands alone as a word.
 */
#include "defs/CharClass.h"
#include "defs/Lang.h"

#include <string>

namespace orlix {

bool Lang::IsWordStart(wchar_t c) const
{
    const std::uint8_t cls = CharClassOf(c);
    if ((cls & kCharLetter) || c == L'_') return true;
    // Any non-ASCII character not classed as space or punctuation counts as a letter, so words in
    // other scripts are read as words.
    if (c >= 0x80 && !(cls & (kCharSpace | kCharPunct))) return true;
    // A digit listed in WordChars may continue a word but never start one.
    return !IsDigit(c) && WordChars.Contains(c);
}

bool Lang::IsWordChar(wchar_t c) const
{
    const std::uint8_t cls = CharClassOf(c);
    if ((cls & (kCharLetter | kCharDigit)) || c == L'_') return true;
    if (c >= 0x80 && !(cls & (kCharSpace | kCharPunct))) return true;
    return WordChars.Contains(c);
}

Style Lang::KeywordStyle(const wchar_t* text, size_t length) const
{
    // With no keywords defined, every word is Text and no lowering is done.
    if (WordStyles.empty()) return Style::Text;
    if (CaseSensitive) {
        const auto it = WordStyles.find(std::wstring_view(text, length));
        return it == WordStyles.end() ? Style::Text : it->second;
    }
    // Lower-case into a stack buffer; only an unusually long word needs the heap.
    constexpr size_t kStackWord = 64;
    wchar_t buffer[kStackWord];
    std::wstring longWord;
    wchar_t* lowered = buffer;
    // A word of exactly 64 characters still fits the stack buffer; only 65 and more use the heap
    // string.
    if (length > kStackWord) {
        longWord.resize(length);
        lowered = longWord.data();
    }
    // Only ASCII is lowered, so in a case-insensitive language a key holding an upper-case ASCII
    // letter can never match, and non-ASCII letters must match exactly.
    for (size_t i = 0; i < length; ++i) lowered[i] = AsciiLower(text[i]);
    const auto it = WordStyles.find(std::wstring_view(lowered, length));
    return it == WordStyles.end() ? Style::Text : it->second;
}

bool Lang::MatchFixedAt(const wchar_t* line, size_t length, size_t pos, std::wstring_view marker) const
{
    // The size test is written as a subtraction after pos <= length is known, so pos + size cannot
    // overflow.
    if (marker.empty() || pos > length || marker.size() > length - pos) return false;
    // A marker starting with a non-letter compares exactly, with no word boundary: "//" matches
    // inside "a//b".
    if (!IsLetter(marker[0])) return std::wstring_view(line + pos, marker.size()) == marker;
    if (!EqualsAsciiNoCase(std::wstring_view(line + pos, marker.size()), marker)) return false;
    // A word marker (such as a remark keyword) matches in any case, but only as a whole word.
    if (pos > 0 && IsWordChar(line[pos - 1])) return false;
    const size_t after = pos + marker.size();
    return after == length || !IsWordChar(line[after]);
}

} // namespace orlix
