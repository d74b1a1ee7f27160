// A stand-in for the external editor: logs its command line to %ORLIX_EDITOR_LOG% and exits.
#include <windows.h>

#include "StandInHost.h"

int wmain()
{
    wchar_t log[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"ORLIX_EDITOR_LOG", log, MAX_PATH * 2);
    if (n && n < MAX_PATH * 2) orlix::host::AppendLine(log, GetCommandLineW());
    return 0;
}
