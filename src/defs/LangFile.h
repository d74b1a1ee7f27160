#pragma once
// The parser of .syntax language definitions and their .user.syntax overlays.
//
// Sections [Language], [Syntax] and [Beautify] hold key = value settings (the key table in
// LangFile.cpp), a section named after a Style holds words of that Style, and [Lines] maps
// Style = words to line styles. Every problem becomes an error line; parsing always goes on.

#include "defs/Lang.h"

#include <memory>
#include <string>
#include <vector>

namespace orlix {

// A base file (base empty) yields a new Lang whose Path is path; an overlay (base given) is
// applied onto base in place and base is returned. Empty when the file cannot be read or a
// base file names no language. Error lines are appended to errors in file order.
std::shared_ptr<Lang> ParseLangFile(const std::wstring& path, std::vector<std::wstring>& errors,
                                    const std::shared_ptr<Lang>& base);

// The number of keys the settings sections accept.
constexpr int kLangKeyCount = 53;

} // namespace orlix
