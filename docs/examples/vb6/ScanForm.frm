VERSION 5.00
Begin VB.Form ScanForm
   Caption         =   "Scan a code"
   ClientHeight    =   4800
   ClientWidth     =   4200
   KeyPreview      =   -1  'True
   BackColor       =   &H00FFFFFF&
   Begin VB.Image imgCode
      Left            =   600
      Top             =   600
      Width           =   3000
      Height          =   3000
      Stretch         =   -1  'True
   End
   Begin VB.Label lblScan
      Left            =   120
      Top             =   4200
      Width           =   3960
      Height          =   480
      BackStyle       =   0  'Transparent
   End
End
Attribute VB_Name = "ScanForm"
Option Explicit

Private Declare Function EnQrText Lib "Palvix.dll" (ByVal text As String, _
    ByVal outPath As String) As String
Private Declare Function InitRead Lib "Palvix.dll" (ByVal hWnd As Long, _
    ByVal folder As String) As Long
Private Declare Function CloseRead Lib "Palvix.dll" () As Long

Private Const SCAN_KEY As Integer = 255

Private Sub Form_Load()
    Dim bitmap As String
    bitmap = EnQrText("Hello from Palvix", App.Path & "\TempQr.bmp")
    If bitmap = "" Then
        MsgBox "Nothing encoded: the text is empty or too long for the level."
        Exit Sub
    End If
    ' The bitmap has no quiet zone: the white form around imgCode is the
    ' margin. imgCode is 3000 twips wide and sits 600 twips in: 4/21 of
    ' the symbol's width, four modules or more at any version.
    imgCode.Picture = LoadPicture(bitmap)
    If InitRead(Me.hWnd, App.Path & "\") = 0 Then
        lblScan.Caption = "The scanner's port does not open: see [SCAN] in Tessival.ini."
    End If
End Sub

Private Sub Form_KeyDown(KeyCode As Integer, Shift As Integer)
    If KeyCode = SCAN_KEY Then
        ' The part files are complete until this handler returns.
        lblScan.Caption = ReadFileText(App.Path & "\temp.txt")
        KeyCode = 0
    End If
End Sub

Private Sub Form_Unload(Cancel As Integer)
    CloseRead
End Sub

Private Function ReadFileText(ByVal path As String) As String
    Dim file As Integer
    file = FreeFile
    Open path For Binary Access Read As #file
    ReadFileText = Space$(LOF(file))
    Get #file, , ReadFileText
    Close #file
End Function
