#pragma once
// Case mapping outside regular expressions changes only the ASCII letters. The lowest layer
// needs it already (language codes and file names), so it lives here.

namespace orlix {

inline wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; }
inline wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

} // namespace orlix
