program Temperatures;
{ Converts a table of temperatures from Celsius to Fahrenheit. }

{$MODE OBJFPC}

uses
  SysUtils;

const
  Count = 5;
  Mask = $FF;

type
  TReading = record
    Celsius: Double;
    Place: string;
  end;

var
  Readings: array[1..Count] of TReading;
  I: Integer;

(* Fahrenheit from Celsius *)
function ToFahrenheit(C: Double): Double;
begin
  Result := C * 9 / 5 + 32;
end;

begin
  for I := 1 to Count do
  begin
    Readings[I].Celsius := I * 7.5;
    Readings[I].Place := 'Station ' + IntToStr(I);
  end;
  for I := Low(Readings) to High(Readings) do
    WriteLn(Format('%s: %.1f F', [Readings[I].Place, ToFahrenheit(Readings[I].Celsius)]));
  if Mask and 1 <> 0 then
    WriteLn('it''s odd'); // done
end.
