#pragma once
// Token classes: one byte per character of shown text.

#include <array>
#include <cstdint>
#include <string_view>

namespace orlix {

// The enumerators live in their own namespace and are written Style::Name, so that short
// names such as Text or String stay free; the values still convert to the style bytes.
namespace style_values {
enum Style : std::uint8_t {
    Text, Keyword, Keyword2, Type, Subtype, Constant, Builtin, Unit, Function, String, Escape,
    Number, Comment, Operator, Punctuation, Preprocessor, Annotation, Variable, Key, Tag, Attribute,
    Entity, Section, Heading, Emphasis, Strong, Link, Code, Added, Removed, Changed,
};
}
using style_values::Style;

constexpr int kStyleCount = 31;

// The names are the keys of a theme's [Syntax] section and of a .syntax file's word lists.
inline constexpr auto kStyleNames = std::to_array<std::wstring_view>({
    L"Text", L"Keyword", L"Keyword2", L"Type", L"Subtype", L"Constant", L"Builtin", L"Unit",
    L"Function", L"String", L"Escape", L"Number", L"Comment", L"Operator", L"Punctuation",
    L"Preprocessor", L"Annotation", L"Variable", L"Key", L"Tag", L"Attribute", L"Entity",
    L"Section", L"Heading", L"Emphasis", L"Strong", L"Link", L"Code", L"Added", L"Removed",
    L"Changed",
});
static_assert(kStyleNames.size() == kStyleCount && Style::Changed + 1 == kStyleCount);

// A name already lower-cased by the caller (singular or plural) to its Style, or -1.
int StyleFromName(std::wstring_view name);

} // namespace orlix
