{ Declarations of the six Palvix functions for Delphi and Free Pascal.

  Windows: Palvix.dll, stdcall. The encoding functions return a BSTR that
  holds single-byte characters (made with SysAllocStringByteLen). Do NOT
  declare the result as WideString: Delphi returns a WideString through a
  hidden parameter, not in EAX, so such a declaration breaks the stack and
  the text. Take it as a Pointer and let TakeResult copy and free it.

  Linux: libpalvix.so, C calling convention; InitRead takes a handler
  procedure in place of the window handle. }
unit PalvixApi;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

type
{$IFDEF MSWINDOWS}
  { The window that receives WM_KEYDOWN with key code 255 for each scan. }
  TPalvixWindow = THandle;
{$ELSE}
  { Called on the reader's thread with ($0100, 255, 0) for each scan. }
  TPalvixScanHandler = procedure(Message: Cardinal; WParam: PtrUInt; LParam: PtrInt); cdecl;
  TPalvixWindow = TPalvixScanHandler;
{$ENDIF}

const
{$IFDEF MSWINDOWS}
  PalvixLibrary = 'Palvix.dll';
{$ELSE}
  PalvixLibrary = 'palvix';
{$ENDIF}
  PalvixScanKey = 255;

{$IFDEF MSWINDOWS}
function EnQrText(Text, OutPath: PAnsiChar): Pointer; stdcall; external PalvixLibrary;
function Palvix(InPath, OutPath: PAnsiChar): Pointer; stdcall; external PalvixLibrary;
function MakeQrCode(TextPath, ImagePath, OtherPath, OutPath: PAnsiChar): Pointer; stdcall;
  external PalvixLibrary;
function SetQrConFile(Path: PAnsiChar): LongInt; stdcall; external PalvixLibrary;
function InitRead(Window: TPalvixWindow; Folder: PAnsiChar): LongInt; stdcall; external PalvixLibrary;
function CloseRead: LongInt; stdcall; external PalvixLibrary;
{$ELSE}
function EnQrText(Text, OutPath: PAnsiChar): Pointer; cdecl; external PalvixLibrary;
function Palvix(InPath, OutPath: PAnsiChar): Pointer; cdecl; external PalvixLibrary;
function MakeQrCode(TextPath, ImagePath, OtherPath, OutPath: PAnsiChar): Pointer; cdecl;
  external PalvixLibrary;
function SetQrConFile(Path: PAnsiChar): LongInt; cdecl; external PalvixLibrary;
function InitRead(Window: TPalvixWindow; Folder: PAnsiChar): LongInt; cdecl; external PalvixLibrary;
function CloseRead: LongInt; cdecl; external PalvixLibrary;
{$ENDIF}

{ Copies a result of EnQrText, Palvix or MakeQrCode and frees it: the
  caller owns every result. '' means nothing was encoded. }
function TakeResult(Value: Pointer): AnsiString;

implementation

{$IFDEF MSWINDOWS}
function SysStringByteLen(Bstr: Pointer): Cardinal; stdcall; external 'oleaut32.dll';
procedure SysFreeString(Bstr: Pointer); stdcall; external 'oleaut32.dll';
{$ELSE}
function PalvixStringLength(Value: Pointer): Cardinal; cdecl; external PalvixLibrary;
procedure PalvixFreeString(Value: Pointer); cdecl; external PalvixLibrary;
{$ENDIF}

function TakeResult(Value: Pointer): AnsiString;
var
  Length: Cardinal;
begin
{$IFDEF MSWINDOWS}
  Length := SysStringByteLen(Value);
{$ELSE}
  Length := PalvixStringLength(Value);
{$ENDIF}
  SetString(Result, PAnsiChar(Value), Length);
{$IFDEF MSWINDOWS}
  SysFreeString(Value);
{$ELSE}
  PalvixFreeString(Value);
{$ENDIF}
end;

end.
