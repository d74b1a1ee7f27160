#pragma once
// Workloads through the stand-in host: the built plugin, installed in a folder of its own, loaded
// and driven through its exports, keys and wheel as the host's Lister window drives it. They
// need the display of scripts/bench.sh.

#include <string>

namespace orlix::bench {

// Runs the selected workloads in a process of its own (the benchmark started again with
// --host), so that the first load is a cold one.
void HostWorkloads(bool (*selected)(const char* name));

// A former build of the plugin file, measured beside this one where a workload compares them.
void SetFormerPlugin(const std::wstring& path);

// What opening the file with the plugin adds to the peak working set, printed for the parent.
int RunOpenPeak(const std::wstring& pluginFile, const std::wstring& file);

// The first and the second paint of the file in a fresh process, printed for the parent; with
// detectFirst the host asks for the detect string before the first open.
int RunFirstPaint(const std::wstring& pluginFile, const std::wstring& file, bool detectFirst);
// In a process of its own: the parts of a first open and of a later one, measured alone.
int RunFirstParts(const std::wstring& pluginFile, const std::wstring& file);

// The workloads themselves, in this process.
int RunHostWorkloads(bool (*selected)(const char* name), double scale);

}  // namespace orlix::bench
