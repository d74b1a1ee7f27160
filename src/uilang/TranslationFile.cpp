/*
 * Reads a translation file whole and parses it as UTF-8 lines in INI form: [info] gives the file's
 * code and language name, [strings] gives English-to-translated pairs, both sides with backslash
 * escapes. The result is built in a local record and moved to the caller only once the file was
 * read, so a failed read leaves the caller's record as it was. Lines whose conversion fails, empty
 * lines, lines starting with ';' and entries outside those two sections are skipped.
 */
#include "uilang/TranslationFile.h"

#include "uilang/AsciiCase.h"
#include "uilang/FileReading.h"
#include "uilang/UiLangTestSeams.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace orlix {
namespace {

// None holds until the first header; Other marks a section whose entries are ignored.
enum class Section { None, Info, Strings, Other };

// The first '=' that no backslash escapes, or npos.
size_t FindEntrySplit(std::wstring_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        // The escaped character is skipped: in "a\=b=c" the split is at 4, and the key unescapes
        // to "a=b".
        if (line[i] == L'\\') ++i;
        else if (line[i] == L'=') return i;
    }
    return std::wstring_view::npos;
}

bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes)
{
    NoteFileSystemCall(FileSystemCall::FileOpen, path.c_str());
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER size{};
    // Negative or too large sizes are refused before any memory is taken.
    bool ok = GetFileSizeEx(file.Get(), &size) && size.QuadPart >= 0 && size.QuadPart < kMaxTranslationFileBytes;
    if (ok) {
        try {
            // A failed allocation throws; it is caught so that the file reads as unreadable.
            bytes.resize(static_cast<size_t>(size.QuadPart));
        } catch (...) {
            ok = false;
        }
    }
    // A file that shrank after it was sized fails as a whole, as one that cannot be read.
    size_t done = 0;
    // An empty file reads as zero bytes and succeeds.
    return ok && ReadFully(file.Get(), bytes.data(), bytes.size(), done) && done == bytes.size();
}

// Lines convert one by one; the buffer is reused so a line costs no allocation once it fits.
bool LineToWide(const char* p, size_t n, std::wstring& out)
{
    out.clear();
    if (n == 0) return true;
    const int need = MultiByteToWideChar(CP_UTF8, 0, p, static_cast<int>(n), nullptr, 0);
    if (need <= 0) return false;
    // The buffer keeps its capacity from earlier lines, so resizing allocates only for a longer
    // one.
    out.resize(static_cast<size_t>(need));
    return MultiByteToWideChar(CP_UTF8, 0, p, static_cast<int>(n), out.data(), need) == need;
}

} // namespace

std::wstring UnescapeLngText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // A backslash at the very end has nothing to escape and stays as it is.
        if (c == L'\\' && i + 1 < text.size()) {
            c = text[++i];
            switch (c) {
            case L'n': c = L'\n'; break;
            case L'r': c = L'\r'; break;
            case L't': c = L'\t'; break;
            case L's': c = L' '; break;
            // Any other escaped character stands for itself: "\\" gives "\" and "\=" gives "=".
            default: break;
            }
        }
        out.push_back(c);
    }
    return out;
}

bool ReadUiLanguageFile(const std::wstring& path, UiLanguageFile& record, bool infoOnly)
{
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) return false;

    UiLanguageFile result;
    size_t pos = 0;
    // A UTF-8 byte order mark is skipped.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        pos = 3;
    Section section = Section::None;
    std::wstring line;
    while (pos < bytes.size()) {
        const void* lf = std::memchr(bytes.data() + pos, '\n', bytes.size() - pos);
        size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
        // Taken before the CR is cut, so the next line starts after the LF; for a last line
        // without one, next lies past the end and the loop stops.
        const size_t next = end + 1;
        // "a=b\r\n" converts as "a=b".
        if (end > pos && bytes[end - 1] == '\r') --end;
        const bool converted = LineToWide(bytes.data() + pos, end - pos, line);
        pos = next;
        if (!converted || line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            // Headers compare as a prefix without ASCII case, so "[Info] ;x" counts as [info].
            if (StartsWithAsciiNoCase(line, L"[info]")) {
                section = Section::Info;
            } else if (StartsWithAsciiNoCase(line, L"[strings]")) {
                // An [info] part after [strings] is then never read.
                if (infoOnly) break;
                section = Section::Strings;
            } else {
                section = Section::Other;
            }
            continue;
        }
        if (section != Section::Info && section != Section::Strings) continue;
        const size_t split = FindEntrySplit(line);
        if (split == std::wstring::npos) continue;
        const std::wstring_view key(line.data(), split);
        const std::wstring_view value(line.data() + split + 1, line.size() - split - 1);
        if (section == Section::Info) {
            const std::wstring name = ToLower(key);
            // The code is lower-cased, the language name kept as written; a later line replaces an
            // earlier one.
            if (name == L"code") result.Code = ToLower(value);
            else if (name == L"language") result.Language = std::wstring(value);
        } else if (!value.empty()) {
            // An empty translation adds nothing, so the English text stays; a repeated key keeps
            // its last value.
            result.Strings.insert_or_assign(UnescapeLngText(key), UnescapeLngText(value));
        }
    }
    record = std::move(result);
    return true;
}

} // namespace orlix
