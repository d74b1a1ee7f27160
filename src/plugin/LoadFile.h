#pragma once
// The plugin's whole acceptance policy: whether the host's file is shown, and its decoded
// text. Also the settings-file readers that answer questions about a file's extension.

#include "defs/Lang.h"
#include "engine/Document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlix {

// The first look at a file that no language claims by name reads this many bytes; it is also
// where a claimed file is checked for binary content.
constexpr std::size_t kHeadBytes = 512;
// The whole [Codepages] section is read into this many characters; the rest is lost.
constexpr std::size_t kCodePageSectionChars = 32768;

enum class LineEndKind : std::uint8_t { Crlf, Lf, Cr, Mixed };

// A file accepted by LoadFile. The caller owns it and takes its members.
struct LoadedFile {
    std::wstring Text;      // decoded, without a leading U+FEFF
    std::wstring Encoding;  // the encoding's display name, never translated
    LangPtr Lang;           // never null after an accepted load
    // The text's line breaks, counted as it was decoded; none for a text made otherwise.
    std::optional<LineBreakKinds> Breaks;
};

// True when the file is shown: a language claims it by name, extension, first line or
// registry-export header, or it has no extension and looks like text. False when it is
// declined or cannot be read or held in memory; the members are then unspecified.
bool LoadFile(const std::wstring& path, LoadedFile& file);

// The kind of a text's line ends, from the breaks its Document counted: one kind alone, or
// Mixed; CRLF when there are none.
LineEndKind LineEndKindOf(const LineBreakKinds& breaks);

// The status-bar name of the kind, in the current interface language where it is a word.
const wchar_t* LineEndName(LineEndKind kind);

// Whether the path's extension is an entry of the list stored under key in [Orlix] (of
// defaultList when the key is missing). Entries are separated by blanks, commas or semicolons
// and may start with '*' and '.'; ASCII letters compare without case.
bool ExtensionInList(std::wstring_view path, const wchar_t* key, const wchar_t* defaultList);

// The code page that [Codepages] gives the lower-case extension (without dot): the last line
// that names it, among the lines whose code page the system can use. 0 when none.
std::int32_t CodePageFromSection(std::wstring_view extension);

// The default code page for decoding the file (0: the system's): [Codepages], else 437 for
// nfo, diz, asc and ans, else DefaultCodepage.
std::int32_t DefaultCodePageFor(std::wstring_view path);

// Whether text can be decoded with the code page: one the system knows, or one of the Unicode
// forms decoded without it.
bool UsableCodePage(std::int32_t codePage);

} // namespace orlix
