// Screenshots of a viewer in a TLister parent showing a real C file, light and dark, at 96 and
// 144 DPI, saved as build/screenshots/viewer-<look>-<dpi>.png for a person to look at. The DPI
// is read at process start, so each DPI runs in a child process.
#include "ChildProcess.h"
#include "TestFiles.h"
#include "ScopedLogPixels.h"
#include "Png.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include "defs/DefinitionLoader.h"
#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "uilang/PluginModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

constexpr wchar_t kDpiVariable[] = L"ORLIX_SHOT_DPI";

// A C source of the system's, else the repository's sample.
std::wstring SampleFile()
{
    const std::wstring zpipe = L"Z:\\usr\\share\\doc\\zlib1g-dev\\examples\\zpipe.c";
    if (GetFileAttributesW(zpipe.c_str()) != INVALID_FILE_ATTRIBUTES) return zpipe;
    return test::RepositoryRoot() + L"\\tools\\samples\\Demo.cpp";
}

bool SaveWindow(HWND window, const std::wstring& path)
{
    const test::WindowPixels shot = test::CaptureWindow(window);
    return host::WritePng(path, shot.Width, shot.Height, shot.Pixels);
}

// Runs in the child: both looks at the DPI the process started with.
TEST(ViewerScreenshot, DISABLED_Shoot)
{
    const std::wstring dpi = test::EnvValue(kDpiVariable);
    SetPluginModuleFile(test::RepositoryRoot() + L"\\Orlix.wlx64");
    LoadDefinitions();
    const std::wstring path = SampleFile();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes));
    std::wstring text, encoding;
    DecodeText(bytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark);
    const LangPtr lang = FindLangForFile(path, text.substr(0, text.find(L'\n')));
    ASSERT_NE(lang, nullptr);
    CreateDirectoryW((test::RepositoryRoot() + L"\\build").c_str(), nullptr);
    CreateDirectoryW((test::RepositoryRoot() + L"\\build\\screenshots").c_str(), nullptr);
    for (const bool dark : {false, true}) {
        // Near the same size in points at every DPI, within the test display's 1280 x 1024.
        const int scale = dpi.empty() ? 96 : std::stoi(dpi);
        test::ViewerWindowFixture f(std::min(MulDiv(1000, scale, 96), 1270), std::min(MulDiv(640, scale, 96), 1000),
                                    dark ? 0x80 : 0,
                                    L"Theme=3\r\nSearch=1\r\nFont=" + std::wstring(test::kMonoFont) + L"\r\n");
        ASSERT_TRUE(f.created);
        Viewer& v = *f.viewer;
        if (!dpi.empty()) {
            EXPECT_EQ(std::to_wstring(v.Ui.Dpi), dpi);
        }
        LoadedFile file;
        file.Text = text;
        file.Encoding = encoding;
        file.Lang = lang;
        v.SetFile(std::move(file), path);
        v.View.SetCaret(test::Inside(v).PlainDocument->LineStarts[std::min(12, test::Inside(v).PlainDocument->LineCount() - 1)] + 4, false);
        f.Pump();
        RedrawWindow(f.Host().Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const std::wstring png = test::RepositoryRoot() + L"\\build\\screenshots\\viewer-" + (dark ? L"dark-" : L"light-") +
                                 (dpi.empty() ? L"96" : dpi) + L".png";
        EXPECT_TRUE(SaveWindow(f.Host().Window(), png));
    }
}

TEST(ViewerScreenshot, LightAndDarkAt96And144Dpi)
{
    for (const DWORD dpi : {96u, 144u}) {
        const test::ScopedLogPixels screen(dpi);
        ASSERT_TRUE(screen.Set());
        const test::ChildResult child =
            test::RunChildTest("ViewerScreenshot.DISABLED_Shoot", {{kDpiVariable, std::to_wstring(dpi)}});
        EXPECT_TRUE(child.Passed()) << child.Output;
    }
}

}  // namespace
}  // namespace orlix
