#pragma once
// Starting other programs on the user's behalf: the external editor the host is configured
// with, on the shown file (at the caret when asked), and the host program on a folder.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orlix {

// Starts a program with the shell; nothing is waited for or reported. Tests record it instead.
using ProgramStarter = std::function<void(HWND owner, const std::wstring& program, const std::wstring& arguments)>;
// Replaces the shell; an empty starter restores it.
void SetProgramStarter(ProgramStarter starter);
void StartProgram(HWND owner, const std::wstring& program, const std::wstring& arguments);

// Every occurrence of find (never empty), left to right; the search goes on after each inserted
// replacement, so a replacement holding the found text is not replaced again.
std::wstring ReplaceAll(std::wstring text, std::wstring_view find, std::wstring_view replacement);

// What the editor is started with for one request.
struct EditorRequest {
    std::wstring Path;            // the file to open
    bool ViewedFile = false;      // it is the file the viewer shows (not, say, Orlix.ini)
    bool Cursor = true;           // the viewer's Cursor setting
    std::wstring EditorArgs;      // the EditorArgs setting
    std::int64_t CaretLine = 0;   // the caret in the shown file's own text, counted from 0
    std::int64_t CaretColumn = 0; // in UTF-16 units from the line start
};

struct ProgramCommand {
    std::wstring Program;
    std::wstring Arguments;
};

// The editor's program and arguments for a request, from the host's Editor setting.
ProgramCommand EditorCommand(const EditorRequest& request);
// Starts the editor; nothing happens for an empty path.
void OpenInEditor(HWND owner, const EditorRequest& request);

// The program of this process (the host) on a folder: "/O /T" and the quoted folder, its trailing
// backslashes dropped so none escapes the closing quote (a drive's root keeps a doubled one).
ProgramCommand HostCommand(const std::wstring& folder);
// Starts HostCommand's program through StartProgram.
void OpenInHost(const std::wstring& folder);

// The offset in a text whose formatted form holds the caret at formattedOffset. The formatters
// change only white space, so the offset is the one with as many non-white-space characters
// before it, moved past white space onto the caret's own character.
std::size_t PlainOffsetOfFormatted(std::wstring_view plain, std::wstring_view formatted, std::size_t formattedOffset);

}  // namespace orlix
