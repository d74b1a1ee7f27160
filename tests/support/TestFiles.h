#pragma once
// Where a test finds the repository, and the numbered lines tests fill their texts with.

#include <windows.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace orlix::test {

// The repository's folder, without a trailing separator (ORLIX_TEST_DATA is tests/<area>/data);
// empty when the path cannot be made.
inline std::wstring RepositoryRoot()
{
    const std::wstring relative = L"" ORLIX_TEST_DATA L"/../../..";
    wchar_t full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(relative.c_str(), DWORD(std::size(full)), full, nullptr);
    std::wstring root(full, n > 0 && n < std::size(full) ? n : 0);
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
    return root;
}

// count lines, line(i) each (by default "line i"), each ended by end; the last one too unless
// lastEnded is false.
inline std::wstring Lines(int count, const std::function<std::wstring(int)>& line = {}, std::wstring_view end = L"\n",
                          bool lastEnded = true)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += line ? line(i) : L"line " + std::to_wstring(i);
        if (lastEnded || i + 1 < count) text += end;
    }
    return text;
}

}  // namespace orlix::test
