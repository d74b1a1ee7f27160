// Starting the external editor and the host program: the command lines they get.
#include "TextViewTestAccess.h"
#include "ViewerTestAccess.h"
#include "plugin/HostIntegration.h"
#include "plugin/KeyBindings.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"

#include "defs/Lang.h"
#include "engine/Beautify.h"
#include "uilang/HostSettingsFile.h"

#include "HostEnvironment.h"
#include "SettingsTestSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::ScopedEnv;
using test::TempFolder;

// A host settings file holding the given Editor line (none when null).
class HostWithEditor {
public:
    explicit HostWithEditor(const char* editor)
        : ini_(L"COMMANDER_INI", folder_.Write(L"wincmd.ini", editor ? std::string("[Configuration]\r\nEditor=") + editor + "\r\n"
                                                                      : std::string("[Configuration]\r\n")))
    {
    }

private:
    TempFolder folder_;
    ScopedEnv ini_;
};

// A request for the shown file, with the caret at the text's start and no EditorArgs.
EditorRequest Shown(const std::wstring& path, const std::wstring& editorArgs = L"")
{
    EditorRequest request;
    request.Path = path;
    request.ViewedFile = true;
    request.EditorArgs = editorArgs;
    return request;
}

TEST(ReplaceAll, GoesOnAfterEachReplacement)
{
    EXPECT_EQ(ReplaceAll(L"aXa", L"a", L"aa"), L"aaXaa");
    EXPECT_EQ(ReplaceAll(L"%1%1", L"%1", L"%1 "), L"%1 %1 ");
    EXPECT_EQ(ReplaceAll(L"none", L"%1", L"x"), L"none");
}

TEST(EditorCommand, FromTheHostsEditorSetting)
{
    const std::wstring path = L"C:\\src\\main.c";
    const struct {
        const char* editor;  // null: no Editor key
        const wchar_t* program;
        const wchar_t* arguments;
    } cases[] = {
        {nullptr, L"notepad.exe", L"\"C:\\src\\main.c\""},
        {"", L"notepad.exe", L"\"C:\\src\\main.c\""},
        {"\"C:\\Program Files\\Ed\\ed.exe\" -n \"%1\"", L"C:\\Program Files\\Ed\\ed.exe", L"-n \"C:\\src\\main.c\""},  // the bare path inside its quotes
        {"\"C:\\Program Files\\Ed\\ed.exe\" -n %1", L"C:\\Program Files\\Ed\\ed.exe", L"-n \"C:\\src\\main.c\""},
        {"C:\\Ed\\ED.EXE   -a -b", L"C:\\Ed\\ED.EXE", L"-a -b \"C:\\src\\main.c\""},
        {"C:\\Ed\\ed.exe %1 \"%1\" %1", L"C:\\Ed\\ed.exe", L"\"C:\\src\\main.c\" \"C:\\src\\main.c\" \"C:\\src\\main.c\""},
        {"\"C:\\Ed\\ed.exe\" \"-f=%1\" %1x", L"C:\\Ed\\ed.exe", L"\"-f=C:\\src\\main.c\" \"C:\\src\\main.c\"x"},
        {"\"C:\\unclosed\\ed.exe -x", L"\"C:\\unclosed\\ed.exe -x", L"\"C:\\src\\main.c\""},
        {"myeditor", L"myeditor", L"\"C:\\src\\main.c\""},
        {"ed.exe x", L"ed.exe", L"x \"C:\\src\\main.c\""},        // too short a template for %1
        {"ed.exe    ", L"ed.exe", L"\"C:\\src\\main.c\""},        // trailing blanks removed
    };
    for (const auto& c : cases) {
        HostWithEditor host(c.editor);
        const ProgramCommand command = EditorCommand(Shown(path));
        EXPECT_EQ(command.Program, c.program) << (c.editor ? c.editor : "(none)");
        EXPECT_EQ(command.Arguments, c.arguments) << (c.editor ? c.editor : "(none)");
    }
}

TEST(EditorCommand, HostPathPlaceholderAndVariables)
{
    HostWithEditor host("%COMMANDER_PATH%\\tools\\ed.exe -x");
    {
        ScopedEnv hostPath(L"COMMANDER_PATH", L"D:\\tc");
        EXPECT_EQ(EditorCommand(Shown(L"a.txt")).Program, L"D:\\tc\\tools\\ed.exe");
    }
    ScopedEnv hostPath(L"COMMANDER_PATH", std::nullopt);
    EXPECT_EQ(EditorCommand(Shown(L"a.txt")).Program, HostFolder() + L"\\tools\\ed.exe");

    HostWithEditor expanded("%ORLIX_TEST_EDITORS%\\ed.exe");
    ScopedEnv editors(L"ORLIX_TEST_EDITORS", L"E:\\editors");
    EXPECT_EQ(EditorCommand(Shown(L"a.txt")).Program, L"E:\\editors\\ed.exe");
}

TEST(EditorCommand, EditorArgsAtTheCaret)
{
    HostWithEditor host("C:\\ed.exe -own %1");
    EditorRequest request{L"C:\\src\\main.c", true, true, L"-g %FILE%:%LINE%:%COL%", 11, 4};
    EXPECT_EQ(EditorCommand(request).Arguments, L"-g \"C:\\src\\main.c\":12:5");
    // Without a %FILE% the quoted path is appended.
    request.EditorArgs = L"+%LINE%";
    EXPECT_EQ(EditorCommand(request).Arguments, L"+12 \"C:\\src\\main.c\"");

    // Ignored with the caret off, or for a file other than the shown one (the settings file).
    request.EditorArgs = L"-g %FILE%:%LINE%:%COL%";
    request.Cursor = false;
    EXPECT_EQ(EditorCommand(request).Arguments, L"-own \"C:\\src\\main.c\"");
    request.Cursor = true;
    request.ViewedFile = false;
    EXPECT_EQ(EditorCommand(request).Arguments, L"-own \"C:\\src\\main.c\"");
}

TEST(EditorCommand, NamesArriveUnchanged)
{
    HostWithEditor host("ed.exe \"%1\"");
    const std::wstring names[] = {
        L"C:\\a b\\c d.txt", L"C:\\x\\100%1.txt", L"C:\\x\\%LINE%.txt", L"C:\\x\\%PATH%.txt",
        L"C:\\x\\a & b.txt", L"C:\\x\\a^b.txt", L"C:\\x\\caf\u00E9.txt",
    };
    for (const auto& name : names) {
        EXPECT_EQ(EditorCommand(Shown(name)).Arguments, L"\"" + name + L"\"") << name;
        EXPECT_EQ(EditorCommand(Shown(name, L"%FILE% %LINE%")).Arguments, L"\"" + name + L"\" 1") << name;
    }
}

TEST(OpenInEditor, StartsThroughTheStarterWithItsOwner)
{
    HostWithEditor host(nullptr);
    struct Call {
        HWND owner;
        std::wstring program, arguments;
    };
    std::vector<Call> calls;
    SetProgramStarter([&](HWND owner, const std::wstring& program, const std::wstring& arguments) {
        calls.push_back({owner, program, arguments});
    });
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    OpenInEditor(owner, Shown(L""));  // no file: nothing
    OpenInEditor(owner, Shown(L"C:\\a.txt"));
    OpenInHost(L"C:\\defs\\Syntaxes\\");
    SetProgramStarter({});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].owner, owner);
    EXPECT_EQ(calls[0].program, L"notepad.exe");
    EXPECT_EQ(calls[0].arguments, L"\"C:\\a.txt\"");
    EXPECT_EQ(calls[1].owner, nullptr);
    EXPECT_EQ(calls[1].arguments, L"/O /T \"C:\\defs\\Syntaxes\"");
}

TEST(HostCommand, TheHostProgramOnAQuotedFolder)
{
    wchar_t self[MAX_PATH];
    const std::wstring program(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    const struct {
        const wchar_t* folder;
        const wchar_t* arguments;
    } cases[] = {
        {L"C:\\x y\\Themes", L"/O /T \"C:\\x y\\Themes\""},
        {L"C:\\x\\", L"/O /T \"C:\\x\""},  // a trailing backslash would escape the quote
        {L"C:\\", L"/O /T \"C:\\\\\""},    // the root: doubled, read as one
    };
    for (const auto& c : cases) {
        const ProgramCommand command = HostCommand(c.folder);
        EXPECT_EQ(command.Program, program);
        EXPECT_EQ(command.Arguments, c.arguments) << c.folder;
    }
}

TEST(PlainOffsetOfFormatted, SameCharacterInThePlainText)
{
    const std::wstring plain = L"{\"a\":{\"b\":1}}";
    Lang json;
    json.BeautifyStyle = BeautifyJson;
    std::wstring formatted;
    ASSERT_TRUE(BeautifyText(json, plain, formatted, 2));
    const std::size_t b = formatted.find(L"\"b\"");
    ASSERT_NE(b, std::wstring::npos);
    EXPECT_EQ(PlainOffsetOfFormatted(plain, formatted, b), 6u);  // line 1, column 7
    EXPECT_EQ(PlainOffsetOfFormatted(plain, formatted, 0), 0u);
    EXPECT_EQ(PlainOffsetOfFormatted(plain, formatted, formatted.size()), plain.size());
    // Plain text with white space of its own: the caret lands on its character, not before the blanks.
    EXPECT_EQ(PlainOffsetOfFormatted(L"a   \n  b", L"a\nb", 2), 7u);
    EXPECT_EQ(PlainOffsetOfFormatted(L"a   \n  b", L"a\nb", 1), 1u);
}

// Texts of a few hundred thousand characters, blanks laid out differently in each: every
// character lands on its own place, also next to the ends of the blocks the walk counts in.
TEST(PlainOffsetOfFormatted, LongTextsAcrossBlocks)
{
    std::wstring plain, formatted;
    std::vector<std::size_t> inPlain, inFormatted;
    constexpr std::size_t kCharacters = 150000;
    for (std::size_t i = 0; i < kCharacters; ++i) {
        if (i % 7 == 0) plain += L" \n  ";
        if (i % 5 == 0) formatted += L"\r\n\t  ";
        inPlain.push_back(plain.size());
        inFormatted.push_back(formatted.size());
        const wchar_t c = static_cast<wchar_t>(L'a' + i % 26);
        plain += c;
        formatted += c;
    }
    ASSERT_GT(plain.size(), 3u * 65536);
    std::vector<std::size_t> picks = {0, 1, 2, kCharacters - 2, kCharacters - 1};
    for (std::size_t k = 1; k < kCharacters; k += 997) picks.push_back(k);
    // Characters standing at or near a multiple of 4096 in either text.
    for (std::size_t k = 1; k < kCharacters; ++k)
        for (const std::size_t at : {inPlain[k], inFormatted[k]})
            if (at % 4096 <= 1 || at % 4096 >= 4095) picks.push_back(k);
    for (const std::size_t k : picks) {
        SCOPED_TRACE(k);
        ASSERT_EQ(PlainOffsetOfFormatted(plain, formatted, inFormatted[k]), inPlain[k]);
        // On the blanks before it: just after the character before.
        if (k > 0 && inFormatted[k] > inFormatted[k - 1] + 1) {
            ASSERT_EQ(PlainOffsetOfFormatted(plain, formatted, inFormatted[k] - 1), inPlain[k - 1] + 1);
        }
    }
    EXPECT_EQ(PlainOffsetOfFormatted(plain, formatted, formatted.size()), plain.size());
    EXPECT_EQ(PlainOffsetOfFormatted(plain, formatted, formatted.size() + 10), plain.size());
}

// F4 in a viewer without windows showing formatted JSON, with EditorArgs in its settings file:
// the editor opens the file as stored, at the caret mapped back to the plain text.
TEST(OpenInEditor, F4OpensTheViewersFileAtThePlainCaret)
{
    HostWithEditor host(nullptr);
    const std::string settings = test::SettingsScope::Lines(L"EditorArgs=-g %FILE%:%LINE%:%COL%\r\n");
    test::SettingsScope scope(&settings);
    std::vector<std::wstring> arguments;
    SetProgramStarter([&](HWND, const std::wstring&, const std::wstring& args) { arguments.push_back(args); });

    const std::wstring plain = L"{\"z\":0,\n\"a\":{\"b\":1}}";
    Viewer viewer;
    test::Inside(viewer).KeyBindings = LoadKeyBindings(0, false);
    auto json = std::make_shared<Lang>();
    json->BeautifyStyle = BeautifyJson;
    test::Inside(viewer).ActiveLang = json;
    test::Inside(viewer).FilePath = L"C:\\data\\x.json";
    test::Inside(viewer).PlainDocument->SetText(plain, *json, 2);
    std::wstring formatted;
    ASSERT_TRUE(BeautifyText(*json, plain, formatted, 2));
    test::Inside(viewer).FormattedDocument->SetText(formatted, *json, 2);
    test::Inside(viewer).FormattedBuilt = true;
    test::Inside(viewer).Settings.Formatted = true;
    viewer.View.SetDocument(test::Inside(viewer).FormattedDocument.get(), false);
    test::Inside(viewer.View).Place(formatted.find(L"\"b\""));
    ASSERT_EQ(test::Inside(viewer).FormattedDocument->LineFromOffset(test::Inside(viewer.View).Caret), 3);  // line 4 formatted

    EXPECT_TRUE(viewer.HandleKey(VK_F4));  // "b" stands on plain line 2, column 6
    test::Inside(viewer).Settings.Cursor = false;  // EditorArgs ignored
    EXPECT_TRUE(viewer.HandleKey(VK_F4));
    test::Inside(viewer).Settings.Cursor = true;
    viewer.View.SetDocument(test::Inside(viewer).PlainDocument.get(), false);  // the plain view counts as it stands
    test::Inside(viewer.View).Place(plain.find(L"\"a\"") + 1);
    EXPECT_TRUE(viewer.HandleKey(VK_F4));
    test::Inside(viewer).FilePath.clear();
    viewer.HandleKey(VK_F4);  // no file: nothing
    SetProgramStarter({});
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], L"-g \"C:\\data\\x.json\":2:6");
    EXPECT_EQ(arguments[1], L"\"C:\\data\\x.json\"");
    EXPECT_EQ(arguments[2], L"-g \"C:\\data\\x.json\":2:2");
}

}  // namespace
}  // namespace orlix
