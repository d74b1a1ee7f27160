<#
.SYNOPSIS
    Removes log files older than a number of days.
#>
param(
    [Parameter(Mandatory = $true)]
    [string] $Path,
    [int] $Days = 30,
    [switch] $WhatIf
)

function Remove-OldLogs {
    param([string] $Folder, [int] $Age)
    $limit = (Get-Date).AddDays(-$Age)
    Get-ChildItem -Path $Folder -Filter '*.log' -Recurse |
        Where-Object { $_.LastWriteTime -lt $limit } |
        ForEach-Object {
            Write-Verbose "removing $($_.FullName)"
            Remove-Item $_.FullName -WhatIf:$WhatIf
        }
}

if (-not (Test-Path $Path)) {
    Write-Error "folder not found: $Path"
    exit 1
}

$summary = @"
Folder: $Path
Older than: $Days days
"@
Write-Host $summary
Remove-OldLogs -Folder $Path -Age $Days
Write-Host "done`t$(Get-Date -Format 'HH:mm')" # finished
