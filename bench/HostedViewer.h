/*
 * Hosts a Viewer in a visible popup window of class TLister, registered under the plugin module,
 * so workloads can drive a whole viewer in this process. Construction creates the host and the
 * viewer, then drains messages; Show hands the viewer text and a language as a UTF-8 file, paints
 * at once and drains again; destruction removes the viewer before its host.
 */
#pragma once
// A viewer in a host window of its own, made as the exports make it, for the workloads that
// measure a whole viewer in this process.

#include "plugin/LoadFile.h"
#include "ViewerTestAccess.h"
#include "plugin/Viewer.h"
#include "uilang/PluginModule.h"

#include <windows.h>

#include <string>
#include <utility>

namespace orlix::bench {

// Drains every message already queued for this thread without waiting, so the effects of creation,
// painting and destruction finish before a measurement goes on.
inline void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class HostedViewer {
public:
    HostedViewer(int width, int height)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
        wc.lpszClassName = kHostClass;
        RegisterClassExW(&wc);
        host_ = CreateWindowExW(0, kHostClass, L"Lister", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                nullptr, nullptr, wc.hInstance, nullptr);
        viewer = new Viewer;
        // If creation fails, viewer stays null, and Update and Show must not be called.
        if (!viewer->Create(host_, 0)) {
            viewer = nullptr;
        }
        Pump();
    }
    ~HostedViewer()
    {
        // The viewer's window is destroyed before the host window that holds it, and then pending
        // messages are drained.
        if (viewer) DestroyWindow(viewer->MainWindow());
        DestroyWindow(host_);
        Pump();
    }
    HostedViewer(const HostedViewer&) = delete;
    HostedViewer& operator=(const HostedViewer&) = delete;

    // Ends a measured step: everything invalidated is painted.
    void Update()
    {
        UpdateWindow(viewer->MainWindow());
        UpdateWindow(viewer->TextWindow());
    }
    void Show(std::wstring text, const LangPtr& lang, const wchar_t* path = L"C:\\bench\\file.c")
    {
        LoadedFile file;
        file.Text = std::move(text);
        file.Encoding = L"UTF-8";
        file.Lang = lang;
        viewer->SetFile(std::move(file), path);
        Update();
        Pump();
    }

    Viewer* viewer = nullptr;

private:
    static constexpr wchar_t kHostClass[] = L"TLister";
    HWND host_ = nullptr;
};

}  // namespace orlix::bench
