' Keeps a running average of the values it is given.
Option Strict On
Imports System.Collections.Generic

#Region "Averages"
Public Class RunningAverage
    Private ReadOnly values As New List(Of Double)
    Private Const Limit As Integer = &H100

    Public Sub Add(value As Double)
        If values.Count >= Limit Then
            values.RemoveAt(0)
        End If
        values.Add(value)
    End Sub

    Public ReadOnly Property Average As Double
        Get
            If values.Count = 0 Then Return 0
            Return values.Sum() / values.Count
        End Get
    End Property
End Class
#End Region

Module Program
    Sub Main()
        Dim avg As New RunningAverage()
        For i As Integer = 1 To 10
            avg.Add(i * 1.5)
        Next
        Dim message As String = "Average: " & avg.Average.ToString("F2")
        Console.WriteLine(message) REM prints the result
        Console.WriteLine("say ""hi""", Nothing, True)
    End Sub
End Module
