#pragma once
// A PostScript printer in the test prefix, made from Wine's own driver: its PPD file comes from
// winspool.drv's resources, and its port writes each job into a file.

#include "MessagePump.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace orlix::test {

inline constexpr wchar_t kTestPrinter[] = L"Orlix Test Printer";
inline constexpr wchar_t kTestPrinterDriver[] = L"Wine PostScript Driver";
inline constexpr wchar_t kTestPrinterPort[] = L"LPT1:";

// The Unix name of a Windows path (Wine's spooler writes to Unix files); empty outside Wine.
inline std::string UnixFileName(const std::wstring& path)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* name = convert(path.c_str());
    if (!name) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Installs the printer (again) as the default, its jobs written to output; false on failure.
inline bool InstallTestPrinter(const std::wstring& output)
{
    const std::string unixOutput = UnixFileName(output);
    if (unixOutput.empty()) return false;
    const std::wstring spoolFile(unixOutput.begin(), unixOutput.end());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Printing\\Spooler", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegSetValueExW(key, kTestPrinterPort, 0, REG_SZ, reinterpret_cast<const BYTE*>(spoolFile.c_str()),
                   static_cast<DWORD>((spoolFile.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    // The driver first, in this process's own environment: a printer that a process of the
    // other bitness added prints nothing here without it. Its PPD file is the one Wine ships in
    // winspool.drv.
    const HMODULE spool = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const HRSRC resource = spool ? FindResourceW(spool, MAKEINTRESOURCEW(1), L"PPDFILE") : nullptr;
    if (!resource) return false;
    const DWORD size = SizeofResource(spool, resource);
    const void* data = LockResource(LoadResource(spool, resource));
    wchar_t folder[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof(folder), &needed))
        return false;
    const std::wstring version3 = std::wstring(folder) + L"\\3";
    CreateDirectoryW(version3.c_str(), nullptr);
    const HANDLE file = CreateFileW((version3 + L"\\generic.ppd").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, data, size, &written, nullptr);
    CloseHandle(file);

    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kTestPrinterDriver);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(L"generic.ppd");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    // The driver stays when a test deletes the printer.
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return false;

    HANDLE existing = nullptr;
    if (OpenPrinterW(const_cast<wchar_t*>(kTestPrinter), &existing, nullptr)) {
        ClosePrinter(existing);
        return SetDefaultPrinterW(kTestPrinter) != 0;
    }
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<wchar_t*>(kTestPrinter);
    info.pPortName = const_cast<wchar_t*>(kTestPrinterPort);
    info.pDriverName = const_cast<wchar_t*>(kTestPrinterDriver);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    const HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer) return false;
    ClosePrinter(printer);
    return SetDefaultPrinterW(kTestPrinter) != 0;
}

// The whole of a file that another process may still be writing.
inline std::string ReadSharedFile(const std::wstring& path)
{
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// The job the spooler writes into output, once all of it is there (its PostScript ends in
// %%EOF); what there is after a minute, for the test to fail on.
inline std::string SpooledJob(const std::wstring& output)
{
    std::string text;
    WaitUntil([&] {
        text = ReadSharedFile(output);
        return text.find("%%EOF") != std::string::npos;
    }, 2 * kLongDeadlineMs);
    return text;
}

}  // namespace orlix::test
