Attribute VB_Name = "ScanHook"
' The window procedure that hears Palvix's scan notification for a VBA
' UserForm. A UserForm has no hWnd property and no KeyPreview, so the form
' finds its own window (class "ThunderDFrame") and puts this procedure in
' front of the form's own one. It must live in a standard module: AddressOf
' takes only procedures of standard modules.
'
' Not run by the tests: there is no Office here. Save your work before you
' try it: an error inside a window procedure takes the Office program down.
' Never stop the code in the debugger while the hook is in place.
Option Explicit

#If VBA7 Then
Private Declare PtrSafe Function CallWindowProcA Lib "user32" (ByVal previous As LongPtr, _
    ByVal hWnd As LongPtr, ByVal message As Long, ByVal wParam As LongPtr, _
    ByVal lParam As LongPtr) As LongPtr
#If Win64 Then
Private Declare PtrSafe Function SetWindowProc Lib "user32" Alias "SetWindowLongPtrA" _
    (ByVal hWnd As LongPtr, ByVal index As Long, ByVal newProc As LongPtr) As LongPtr
#Else
Private Declare PtrSafe Function SetWindowProc Lib "user32" Alias "SetWindowLongA" _
    (ByVal hWnd As LongPtr, ByVal index As Long, ByVal newProc As LongPtr) As LongPtr
#End If
Private previousProc As LongPtr
Private hookedWindow As LongPtr
#Else
Private Declare Function CallWindowProcA Lib "user32" (ByVal previous As Long, _
    ByVal hWnd As Long, ByVal message As Long, ByVal wParam As Long, _
    ByVal lParam As Long) As Long
Private Declare Function SetWindowProc Lib "user32" Alias "SetWindowLongA" _
    (ByVal hWnd As Long, ByVal index As Long, ByVal newProc As Long) As Long
Private previousProc As Long
Private hookedWindow As Long
#End If

Private Const GWL_WNDPROC As Long = -4
Private Const WM_KEYDOWN As Long = &H100
Private Const PALVIX_SCAN_KEY As Long = 255

' The form that is told of each scan.
Private scanForm As Object

#If VBA7 Then
Public Sub StartScanHook(ByVal window As LongPtr, ByVal form As Object)
#Else
Public Sub StartScanHook(ByVal window As Long, ByVal form As Object)
#End If
    If hookedWindow <> 0 Then Exit Sub
    Set scanForm = form
    hookedWindow = window
    previousProc = SetWindowProc(window, GWL_WNDPROC, AddressOf ScanWindowProc)
End Sub

Public Sub StopScanHook()
    If hookedWindow = 0 Then Exit Sub
    SetWindowProc hookedWindow, GWL_WNDPROC, previousProc
    hookedWindow = 0
    Set scanForm = Nothing
End Sub

#If VBA7 Then
Private Function ScanWindowProc(ByVal hWnd As LongPtr, ByVal message As Long, _
    ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr
#Else
Private Function ScanWindowProc(ByVal hWnd As Long, ByVal message As Long, _
    ByVal wParam As Long, ByVal lParam As Long) As Long
#End If
    On Error Resume Next  ' an error must never leave a window procedure
    If message = WM_KEYDOWN And wParam = PALVIX_SCAN_KEY Then
        ' The part files are complete until this returns: read them now.
        scanForm.ScanArrived
        ScanWindowProc = 0
        Exit Function
    End If
    ScanWindowProc = CallWindowProcA(previousProc, hWnd, message, wParam, lParam)
End Function
