#pragma once
// Which links open and how: the schemes that the shipped link rules mark and the viewer opens,
// and the one function through which a clicked link reaches the shell. A link comes from a
// viewed file, so nothing it names may start a program.

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace orlix {

// Every scheme a link may carry to be opened, ASCII lower case. The shipped global link rules
// mark these (and "www."); a link with another scheme is coloured but never opened.
inline constexpr std::array<std::wstring_view, 7> kOpenableLinkSchemes = {
    L"http://", L"https://", L"ftp://", L"ftps://", L"sftp://", L"file://", L"mailto:"};
// A link that starts with this (in any case) opens as https.
inline constexpr std::wstring_view kWebLinkPrefix = L"www.";

// The text to open for a marked link: the link itself when it carries an openable scheme (case
// kept), https:// in front of a "www." link, else empty (not a link that opens).
std::wstring OpenableLink(std::wstring_view link);

// Opens a link with the shell ("open", no parameters, shown normally), if it opens at all. A
// file:// link opens only as an existing local file or folder whose type the system does not
// count as dangerous, nor lists among the program types; it is handed to the shell as that path.
void OpenLink(const std::wstring& link);


} // namespace orlix
