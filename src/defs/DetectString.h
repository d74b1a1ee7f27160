#pragma once
// The detect string that tells the host which files to offer the plugin: the extensions of every
// visible language, or, when that list is too long for the host, an exclusion of common
// non-text file types.

#include "defs/Lang.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// The host reads an extension list reliably only while it stays below this many characters.
constexpr std::size_t kDetectStringLimit = 1900;

// The file types that the fallback keeps from the plugin, in the order in which it names them.
inline constexpr std::string_view kDetectExcludedExtensions[] = {
    "EXE", "DLL",  "SYS",  "OCX", "MSI",  "COM",  "ZIP",  "7Z",   "RAR",  "GZ",    "TGZ",
    "BZ2", "XZ",   "CAB",  "ISO", "IMG",  "JPG",  "JPEG", "PNG",  "GIF",  "BMP",   "ICO",
    "TIF", "TIFF", "WEBP", "HEIC", "MP3", "MP4",  "MKV",  "AVI",  "MOV",  "WAV",   "FLAC",
    "OGG", "M4A",  "PDF",  "DOC", "DOCX", "XLS",  "XLSX", "PPT",  "PPTX", "EPUB",  "TTF",
    "OTF", "WOFF", "WOFF2", "CLASS", "JAR", "PYC", "OBJ",  "LIB",  "PDB",  "DB",    "SQLITE"};
static_assert(std::size(kDetectExcludedExtensions) == 55);

// Extensions that the host may also take for multimedia (MPEG transport streams) and that are
// therefore offered to the plugin under the host's MULTIMEDIA keyword too, in this order:
// lower-case as met in the languages, upper-case as written in the string.
struct MultimediaExtension {
    std::wstring_view Met;
    std::string_view Written;
};
inline constexpr MultimediaExtension kDetectMultimediaExtensions[] = {
    {L"ts", "TS"},
    {L"mts", "MTS"},
};
static_assert(std::size(kDetectMultimediaExtensions) == 2);

// The detect string for the registry's languages. bufferSize is the host's maximum length as the
// export received it; the result may still be longer (the fallback), and the caller truncates.
std::string BuildDetectString(int bufferSize);

// The same for the given languages, taken in their order (the registry's is by name).
std::string BuildDetectString(const std::vector<LangPtr>& langs, int bufferSize);

} // namespace orlix
