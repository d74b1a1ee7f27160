#pragma once
// Runs one test of this program in a fresh process, for behaviour that happens once per
// process (the interface-language choice). The child's test is named DISABLED_... so that the
// normal run skips it; the child is started with that one test and a prepared environment.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <cwchar>
#include <iterator>
#include <utility>
#include <vector>

namespace orlix::test {

// Set in every child's environment.
inline constexpr wchar_t kChildMarker[] = L"ORLIX_TEST_CHILD";
// A child that has not finished by then has hung.
inline constexpr DWORD kChildTimeoutMs = 120000;

using EnvOverrides = std::vector<std::pair<std::wstring, std::wstring>>;

inline std::wstring EnvValue(const wchar_t* name)
{
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

inline bool InChildProcess() { return !EnvValue(kChildMarker).empty(); }

// The current environment with the overrides applied; an empty value removes the variable.
inline std::wstring BuildEnvironmentBlock(const EnvOverrides& overrides)
{
    auto nameOf = [](std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); };
    auto sameName = [](std::wstring_view a, std::wstring_view b) {
        return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
    };
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
        const std::wstring_view entry(p);
        bool replaced = false;
        for (const auto& o : overrides) replaced = replaced || sameName(nameOf(entry), o.first);
        if (!replaced) block.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& o : overrides)
        if (!o.second.empty()) block.append(o.first).append(L"=").append(o.second).push_back(L'\0');
    block.append(kChildMarker).append(L"=1").push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Whether CreateProcessW's error can pass: a loaded Wine at times refuses a start with an
// internal error (1359) or a want of memory or resources, and the next try succeeds.
inline bool TransientStartError(DWORD error)
{
    switch (error) {
    case ERROR_INTERNAL_ERROR:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_BUSY:
    case ERROR_SHARING_VIOLATION:
        return true;
    default:
        return false;
    }
}

inline constexpr int kStartTries = 6;

// CreateProcessW, tried again after a short pause (doubling from 100 ms) while it fails for a
// passing reason; false with the last error in error when it never started.
inline bool StartProcess(const wchar_t* application, const std::wstring& command, bool inheritHandles, DWORD flags,
                         void* environment, STARTUPINFOW& startup, PROCESS_INFORMATION& process, DWORD& error,
                         int* tries = nullptr)
{
    DWORD pause = 100;
    for (int attempt = 1;; ++attempt) {
        std::wstring line = command;  // CreateProcessW may write into it
        if (CreateProcessW(application, line.data(), nullptr, nullptr, inheritHandles, flags, environment, nullptr,
                           &startup, &process)) {
            if (tries) *tries = attempt;
            error = 0;
            return true;
        }
        error = GetLastError();
        if (tries) *tries = attempt;
        if (!TransientStartError(error) || attempt == kStartTries) return false;
        Sleep(pause);
        pause *= 2;
    }
}

struct ChildResult {
    DWORD ExitCode = 0xFFFFFFFF;
    std::string Output;
    bool Passed() const { return ExitCode == 0 && Output.find("[  PASSED  ] 1 test.") != std::string::npos; }
};

// Runs Suite.Test of a test program (this one unless another is named) in a child process with
// the environment overrides; a child still running after timeoutMs has hung and is ended.
inline ChildResult RunChildTest(const std::string& testName, const EnvOverrides& overrides,
                                DWORD timeoutMs = kChildTimeoutMs, const std::wstring& program = {})
{
    ChildResult result;
    wchar_t own[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, own, DWORD(std::size(own)));
    if (n == 0 || n >= std::size(own)) return result;
    const std::wstring path = program.empty() ? std::wstring(own, n) : program;
    const wchar_t* self = path.c_str();

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring command = L"\"" + path + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(testName.begin(), testName.end());
    std::wstring environment = BuildEnvironmentBlock(overrides);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    DWORD error = 0;
    int tries = 0;
    const bool started = StartProcess(self, command, true, CREATE_UNICODE_ENVIRONMENT, environment.data(), startup,
                                      process, error, &tries);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result.Output = "CreateProcessW failed with error " + std::to_string(error) + " after " +
                        std::to_string(tries) + (tries == 1 ? " try" : " tries");
        return result;
    }
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) result.Output.append(buffer, got);
    });
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    reader.join();
    GetExitCodeProcess(process.hProcess, &result.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return result;
}

} // namespace orlix::test
