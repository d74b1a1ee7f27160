#pragma once
// One letter per Style, so that tokenizer expectations read as a line under the source line.
//   . Text      K Keyword   k Keyword2  T Type      t Subtype   C Constant  B Builtin   U Unit
//   F Function  S String    E Escape    N Number    c Comment   O Operator  P Punct     p Preproc
//   A Annot.    V Variable  Y Key       G Tag       a Attribute e Entity    s Section   H Heading
//   i Emphasis  b Strong    L Link      d Code      + Added     - Removed   ~ Changed

#include "defs/Style.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix::test {

inline constexpr char kStyleLetters[] = ".KkTtCBUFSENcOPpAVYGaesHibLd+-~";
static_assert(sizeof(kStyleLetters) - 1 == kStyleCount);

inline std::string StyleLetters(const std::uint8_t* styles, size_t n)
{
    std::string s(n, '?');
    for (size_t i = 0; i < n; ++i) s[i] = styles[i] < kStyleCount ? kStyleLetters[styles[i]] : '?';
    return s;
}

inline std::string StyleLetters(const std::vector<std::uint8_t>& styles)
{
    return StyleLetters(styles.data(), styles.size());
}

} // namespace orlix::test

namespace orlix::test {

// The inverse: style bytes from letters (for pre-filled buffers in tests).
inline std::vector<std::uint8_t> StylesFromLetters(const std::string& letters)
{
    std::vector<std::uint8_t> styles(letters.size(), 0);
    for (size_t i = 0; i < letters.size(); ++i) {
        const char* hit = std::char_traits<char>::find(kStyleLetters, kStyleCount, letters[i]);
        styles[i] = hit ? static_cast<std::uint8_t>(hit - kStyleLetters) : 0;
    }
    return styles;
}

} // namespace orlix::test
