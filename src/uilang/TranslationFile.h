#pragma once
// The reader of one interface translation file (.lng): UTF-8 lines, an [info] section with the
// file's code and language name, and a [strings] section of English text = translation.

#include "uilang/StringTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orlix {

// Larger files are rejected whole: no translation is anywhere near this size.
constexpr std::int64_t kMaxTranslationFileBytes = 64LL * 1024 * 1024;

struct UiLanguageFile {
    std::wstring Code;      // [info] code, lower-cased; empty when absent
    std::wstring Language;  // [info] language as written; empty when absent
    StringTable Strings;
};

// Resolves \n \r \t \s and \<any other character> (that character); a trailing backslash stays.
std::wstring UnescapeLngText(std::wstring_view text);

// Reads the file into the record. With infoOnly the reading stops at the [strings] header.
// False, with the record unchanged, when the file cannot be opened or sized, is too large, or
// cannot be read whole.
bool ReadUiLanguageFile(const std::wstring& path, UiLanguageFile& record, bool infoOnly);

} // namespace orlix
