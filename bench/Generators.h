#pragma once
// Generated benchmark inputs. Each generator is driven by a fixed seed, so every run of the
// same build measures the same bytes.

#include <cstddef>
#include <string>

namespace orlix::bench {

std::string BraceSource(size_t bytes, const char* lineEnd);  // C-like code, ASCII
std::wstring MinifiedJson(size_t chars);                     // one line
std::wstring PrettyXml(size_t chars);                        // with embedded script
std::wstring UnclosedHtml(size_t chars);                     // tags left open
std::wstring HtmlPages(size_t chars);  // documentation pages that leave out optional end tags
std::wstring LogText(size_t chars);
std::string Cp1251Text(size_t bytes);
std::string ShiftJisText(size_t bytes);
std::wstring BraceSourceWide(size_t chars, const char* lineEnd);
std::wstring MarkdownText(size_t chars);  // headings, lists, emphasis, code fences, links
std::wstring CsvText(size_t chars);       // quoted fields, some spanning lines
std::wstring IniText(size_t chars);       // sections, keys, comments, quoted and multi-line values
std::wstring DiffText(size_t chars);      // unified hunks of C

} // namespace orlix::bench
