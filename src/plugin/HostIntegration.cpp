#include "plugin/HostIntegration.h"

#include "uilang/AsciiCase.h"
#include "uilang/HostSettingsFile.h"

#include <shellapi.h>

#include <algorithm>

namespace orlix {
namespace {

// The host's Editor setting and expanded programs are read into buffers of this many characters.
constexpr DWORD kEditorMax = 520;
// The host's [Configuration] section is read into a buffer of this many characters.
constexpr DWORD kSectionMax = 32768;
// The module file name of the host process is read into a buffer of this size.
constexpr DWORD kModuleNameMax = 520;
// "%COMMANDER_PATH%" is only looked for in a program text at least this long.
constexpr std::size_t kPlaceholderMinLength = 16;

std::wstring_view Trimmed(std::wstring_view text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

ProgramStarter& Starter()
{
    static ProgramStarter starter;
    return starter;
}

// The host's Editor line as written. Read from the whole section, because the profile string
// function drops a value's outer quotes, which would cut a quoted program from its quoted "%1".
std::wstring ReadEditorSetting()
{
    const std::wstring ini = HostIniPath();
    std::wstring section(kSectionMax, L'\0');
    const DWORD n = GetPrivateProfileSectionW(L"Configuration", section.data(), kSectionMax, ini.c_str());
    section.resize(n);
    std::wstring value;
    for (std::size_t at = 0; at < section.size();) {
        const std::size_t end = std::min(section.find(L'\0', at), section.size());
        const std::wstring_view entry(section.data() + at, end - at);
        const std::size_t eq = entry.find(L'=');
        if (eq != std::wstring_view::npos && EqualsAsciiNoCase(Trimmed(entry.substr(0, eq)), L"editor")) {
            value = std::wstring(Trimmed(entry.substr(eq + 1)));
            break;
        }
        at = end + 1;
    }
    if (value.size() >= kEditorMax) value.resize(kEditorMax - 1);
    return value;
}

std::wstring ExpandVariables(const std::wstring& text)
{
    std::wstring out(kEditorMax, L'\0');
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), out.data(), kEditorMax);
    // The count includes the terminating null; a result that does not fit keeps the text.
    if (n == 0 || n > kEditorMax) return text;
    out.resize(n - 1);
    return out;
}


// The command split into the program and its own arguments.
ProgramCommand SplitCommand(const std::wstring& command)
{
    ProgramCommand split;
    if (!command.empty() && command[0] == L'"') {
        const std::size_t close = command.find(L'"', 1);
        if (close == std::wstring::npos) {
            split.Program = command;
        } else {
            split.Program = command.substr(1, close - 1);
            split.Arguments = command.substr(close + 1);
        }
    } else {
        const std::size_t exe = ToLower(command).find(L".exe");
        if (exe == std::wstring::npos) {
            split.Program = command;
        } else {
            split.Program = command.substr(0, exe + 4);
            split.Arguments = command.substr(exe + 4);
        }
    }
    const std::size_t first = split.Arguments.find_first_not_of(L" \t");
    split.Arguments.erase(0, first == std::wstring::npos ? split.Arguments.size() : first);
    return split;
}

bool IsFormatterSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Characters the formatters keep, counted in blocks short enough for a 32-bit sum, which the
// compiler turns into vector code: the caret's mapping walks texts of hundreds of megabytes.
constexpr std::size_t kCountBlock = 1 << 16;

std::uint32_t NonBlanksInBlock(const wchar_t* text, std::size_t n)
{
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) count += !IsFormatterSpace(text[i]);
    return count;
}

std::size_t NonBlanks(std::wstring_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += kCountBlock)
        count += NonBlanksInBlock(text.data() + at, std::min(kCountBlock, text.size() - at));
    return count;
}

}  // namespace

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

void StartProgram(HWND owner, const std::wstring& program, const std::wstring& arguments)
{
    if (Starter()) {
        Starter()(owner, program, arguments);
        return;
    }
    ShellExecuteW(owner, L"open", program.c_str(), arguments.empty() ? nullptr : arguments.c_str(), nullptr,
                  SW_SHOWNORMAL);
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view find, std::wstring_view replacement)
{
    if (find.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(find, at)) != std::wstring::npos) {
        text.replace(at, find.size(), replacement);
        at += replacement.size();
    }
    return text;
}

ProgramCommand EditorCommand(const EditorRequest& request)
{
    std::wstring command = ReadEditorSetting();
    if (command.empty()) command = L"notepad.exe";
    ProgramCommand split = SplitCommand(command);

    if (split.Program.size() >= kPlaceholderMinLength) {
        constexpr std::wstring_view kPlaceholder = L"%COMMANDER_PATH%";
        const std::size_t at = split.Program.find(kPlaceholder);
        if (at != std::wstring::npos) split.Program.replace(at, kPlaceholder.size(), HostFolder());
    }
    split.Program = ExpandVariables(split.Program);

    const std::wstring quoted = L"\"" + request.Path + L"\"";
    std::wstring templ = split.Arguments;
    if (request.Cursor && request.ViewedFile && !request.EditorArgs.empty()) {
        templ = ReplaceAll(request.EditorArgs, L"%LINE%", std::to_wstring(request.CaretLine + 1));
        templ = ReplaceAll(std::move(templ), L"%COL%", std::to_wstring(request.CaretColumn + 1));
        templ = ReplaceAll(std::move(templ), L"%FILE%", L"%1");
    }

    bool replaced = false;
    if (templ.size() >= 2) {
        // Inside quotes the bare path goes in, outside them the quoted one. Quotes are counted in
        // the template, so an inserted name is never searched or counted again.
        std::wstring out;
        std::size_t quotes = 0;
        for (std::size_t i = 0; i < templ.size(); ++i) {
            if (templ[i] == L'%' && i + 1 < templ.size() && templ[i + 1] == L'1') {
                out += quotes % 2 ? request.Path : quoted;
                replaced = true;
                ++i;
                continue;
            }
            if (templ[i] == L'"') ++quotes;
            out += templ[i];
        }
        if (replaced) templ = std::move(out);
    }
    if (!replaced) templ = templ.empty() ? quoted : templ + L" " + quoted;
    return {split.Program, templ};
}

void OpenInEditor(HWND owner, const EditorRequest& request)
{
    if (request.Path.empty()) return;
    const ProgramCommand command = EditorCommand(request);
    StartProgram(owner, command.Program, command.Arguments);
}

ProgramCommand HostCommand(const std::wstring& folder)
{
    std::wstring program(kModuleNameMax, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), kModuleNameMax);
    program.resize(n < kModuleNameMax ? n : 0);
    // A trailing backslash would escape the closing quote on the host's command line: it is
    // dropped, and a drive's root keeps its backslash doubled, which reads as one.
    std::wstring path = folder;
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.size() == 2 && path[1] == L':') path += L"\\\\";
    return {program, L"/O /T \"" + path + L"\""};
}

void OpenInHost(const std::wstring& folder)
{
    const ProgramCommand command = HostCommand(folder);
    StartProgram(nullptr, command.Program, command.Arguments);
}

std::size_t PlainOffsetOfFormatted(std::wstring_view plain, std::wstring_view formatted, std::size_t formattedOffset)
{
    formattedOffset = std::min(formattedOffset, formatted.size());
    std::size_t count = NonBlanks(formatted.substr(0, formattedOffset));
    std::size_t at = 0;
    // Whole blocks while they hold fewer such characters than remain, then one by one.
    while (count > 0 && plain.size() - at >= kCountBlock) {
        const std::size_t inBlock = NonBlanksInBlock(plain.data() + at, kCountBlock);
        if (inBlock >= count) break;
        count -= inBlock;
        at += kCountBlock;
    }
    for (; at < plain.size() && count > 0; ++at) count -= !IsFormatterSpace(plain[at]);
    // Onto the caret's own character, as in the formatted text, unless the caret stood on white space.
    if (formattedOffset < formatted.size() && !IsFormatterSpace(formatted[formattedOffset]))
        while (at < plain.size() && IsFormatterSpace(plain[at])) ++at;
    return at;
}

}  // namespace orlix
