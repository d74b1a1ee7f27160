/*
 * Builds a definition error line from the path's file name only, adding the line part for positive
 * line numbers before the message.
 */
#include "defs/DefinitionError.h"

#include "defs/TextFunctions.h"
#include "uilang/UiText.h"

namespace orlix {

std::wstring FormatDefinitionError(std::wstring_view path, std::int32_t line, std::wstring_view message)
{
    std::wstring out = FileNameOf(path);
    if (line > 0) {
        out += UiText(L", Zeile ", L", line ");
        out += std::to_wstring(line);
    }
    out += L": ";
    out += message;
    return out;
}

} // namespace orlix
