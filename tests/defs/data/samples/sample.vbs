' Lists the files of a folder that are bigger than a limit.
Option Explicit

Dim fso, folder, file, limit, count, report
Const ForWriting = 2

limit = 1024 * 1024
count = 0
Set fso = CreateObject("Scripting.FileSystemObject")

If WScript.Arguments.Count = 0 Then
    WScript.Echo "usage: bigfiles.vbs FOLDER"
    WScript.Quit 1
End If

Set folder = fso.GetFolder(WScript.Arguments(0))
For Each file In folder.Files
    If file.Size > limit Then
        report = report & file.Name & vbTab & FormatSize(file.Size) & vbCrLf
        count = count + 1
    End If
Next

Function FormatSize(bytes)
    FormatSize = Round(bytes / 1024, 1) & " KB"
End Function

Rem show what was found
WScript.Echo count & " files over the limit" & vbCrLf & report
Set fso = Nothing
