@echo off
rem Copies the build output to a release folder with a dated name.
setlocal enabledelayedexpansion

set "SOURCE=%~dp0build\out"
set RELEASE=C:\Releases
set /a COUNT=0

if not exist "%SOURCE%" (
    echo Source folder missing: %SOURCE%
    exit /b 1
)

:: the date part of the folder name
for /f "tokens=1-3 delims=." %%a in ("%DATE%") do set STAMP=%%c%%b%%a

set TARGET=%RELEASE%\build-%STAMP%
if exist "%TARGET%" goto :copy
mkdir "%TARGET%"

:copy
for %%f in ("%SOURCE%\*.*") do (
    copy /y "%%f" "%TARGET%" >nul
    set /a COUNT+=1
)
echo Copied !COUNT! files to %TARGET%
if %ERRORLEVEL% neq 0 goto :fail
endlocal
exit /b 0

:fail
echo Copy failed with %ERRORLEVEL%
exit /b %ERRORLEVEL%
