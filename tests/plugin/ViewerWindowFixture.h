#pragma once
// A viewer made the way the exports make it: Create in a TLister parent with the show flags,
// then SetFile with a LoadedFile. Settings come from an Orlix.ini of the test's own, with the
// test font; the viewer is freed with its main window.

#include "SettingsTestSupport.h"
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/Lang.h"
#include "plugin/LoadFile.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace orlix::test {

inline LoadedFile MakeLoadedFile(std::wstring text, LangPtr lang = nullptr, std::wstring encoding = L"UTF-8")
{
    LoadedFile file;
    file.Text = std::move(text);
    file.Encoding = std::move(encoding);
    file.Lang = lang ? lang : PlainTextLang();
    return file;
}

// A Lang that formats as JSON.
inline LangPtr JsonLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"JSON";
    lang->BeautifyStyle = BeautifyJson;
    return lang;
}

// A viewer that counts how often it is freed, for the creation paths that free it themselves.
struct FreeCountingViewer : Viewer {
    explicit FreeCountingViewer(int& freed) : Freed(freed) {}
    ~FreeCountingViewer() override { ++Freed; }
    int& Freed;
};

// The host's window, sized for each test; one for the program, since destroying top-level
// windows costs Wine seconds.
inline ListerWindow& SharedHost(int width, int height)
{
    static ListerWindow host(width, height);
    SetWindowPos(host.Window(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return host;
}

class ViewerWindowFixture {
public:
    explicit ViewerWindowFixture(int width = 800, int height = 600, std::int32_t showFlags = 0,
                                 const std::wstring& settings = L"")
        : bytes_(SettingsScope::Lines(L"Font=" + std::wstring(kMonoFont) + L"\r\n" + settings)), scope_(&bytes_),
          host_(SharedHost(width, height))
    {
        viewer = new Viewer;
        created = viewer->Create(host_.Window(), showFlags);
        if (!created) {
            viewer = nullptr;
        }
        host_.Pump();
    }
    ~ViewerWindowFixture()
    {
        if (viewer && viewer->MainWindow()) DestroyWindow(viewer->MainWindow());
        host_.Pump();
    }
    ViewerWindowFixture(const ViewerWindowFixture&) = delete;
    ViewerWindowFixture& operator=(const ViewerWindowFixture&) = delete;

    void Show(std::wstring text, LangPtr lang = nullptr, const std::wstring& path = L"C:\\test\\file.txt")
    {
        viewer->SetFile(MakeLoadedFile(std::move(text), std::move(lang)), path);
        Pump();
    }
    void Pump() { host_.Pump(); }

    // The index of the first item with the id; -1 when there is none.
    int IndexOf(std::int32_t id) const
    {
        for (size_t i = 0; i < test::Inside(*viewer).ToolbarItems.size(); ++i)
            if (test::Inside(*viewer).ToolbarItems[i].Id == id) return static_cast<int>(i);
        return -1;
    }
    const ToolbarItem* Item(std::int32_t id) const
    {
        const int i = IndexOf(id);
        return i < 0 ? nullptr : &test::Inside(*viewer).ToolbarItems[static_cast<size_t>(i)];
    }

    // Resizes the host and the main window, as the host does.
    void Resize(int width, int height)
    {
        SetWindowPos(host_.Window(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        MoveWindow(viewer->MainWindow(), 0, 0, width, height, TRUE);
        Pump();
    }

    ListerWindow& Host() { return host_; }
    const SettingsScope& Settings() const { return scope_; }

    Viewer* viewer = nullptr;
    bool created = false;

private:
    std::string bytes_;
    SettingsScope scope_;
    ListerWindow& host_;
};

}  // namespace orlix::test
