@echo off
rem Wertet den Wettbewerb im Ordner dieser Datei aus: koeff.dat,
rem TEILN_01.dat, TEILN_02.dat, ... und q7r_info.txt. Zum Auswerten eines
rem Wettbewerbs die Datei in dessen Ordner kopieren und doppelklicken.
rem q7r.exe wird neben dieser Datei gesucht, dann im Ordner darueber, dann
rem im Suchpfad (PATH).
setlocal
cd /d "%~dp0"
set "Q7R=%~dp0q7r.exe"
if not exist "%Q7R%" set "Q7R=%~dp0..\q7r.exe"
if not exist "%Q7R%" set "Q7R=q7r.exe"
rem Enter allein nimmt den Vorschlag in Klammern.
set "WERTUNG="
set /p "WERTUNG=Wertung (b = nur Bau, f = nur Flug, g = gesamt) [g]: "
if "%WERTUNG%"=="" set "WERTUNG=g"
set "DURCHGAENGE="
set /p "DURCHGAENGE=Anzahl der Flugdurchgaenge (0 bis 3) [3]: "
if "%DURCHGAENGE%"=="" set "DURCHGAENGE=3"
echo.
"%Q7R%" "%WERTUNG%" "%DURCHGAENGE%"
echo.
pause
