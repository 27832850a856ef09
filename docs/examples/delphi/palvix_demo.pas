{ A console host in Free Pascal or Delphi: encodes a text and prints the
  bitmap's path; with a settings file, prints the Scale it holds.
    palvix_demo TEXT OUT.bmp [SETTINGS.ini] }
program palvix_demo;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  PalvixApi;

var
  Path: AnsiString;
begin
  if ParamCount >= 3 then
    WriteLn('scale: ', SetQrConFile(PAnsiChar(AnsiString(ParamStr(3)))));
  Path := TakeResult(EnQrText(PAnsiChar(AnsiString(ParamStr(1))), PAnsiChar(AnsiString(ParamStr(2)))));
  if Path = '' then
  begin
    WriteLn(ErrOutput, 'nothing encoded');
    Halt(1);
  end;
  WriteLn(Path);
  WriteLn('closed: ', CloseRead);
end.
