@echo off
rem Wertet einen Wettbewerb aus: koeff.dat, TEILN_01.dat, TEILN_02.dat, ...
rem und q7r_info.txt. Zwei Wege:
rem  - die Datei in den Ordner des Wettbewerbs kopieren und doppelklicken;
rem  - oder den Ordner des Wettbewerbs mit der Maus auf diese Datei im
rem    Programmordner ziehen.
rem q7r.exe und q7r-check.exe werden neben dieser Datei gesucht, dann im
rem Ordner darueber, dann im Suchpfad (PATH). Vor der Auswertung prueft
rem q7r-check die Dateien; bei einem Fehler wird nicht ausgewertet.
setlocal
set "PROGRAMM=%~dp0"
if not "%~1"=="" (
  if not exist "%~1\" goto :kein_ordner
  cd /d "%~1"
) else (
  cd /d "%~dp0"
)
set "Q7R="
if exist "%PROGRAMM%q7r.exe" set "Q7R=%PROGRAMM%q7r.exe"
if not defined Q7R if exist "%PROGRAMM%..\q7r.exe" set "Q7R=%PROGRAMM%..\q7r.exe"
if not defined Q7R for %%P in (q7r.exe) do if not "%%~$PATH:P"=="" set "Q7R=%%~$PATH:P"
if not defined Q7R goto :kein_programm
for %%P in ("%Q7R%") do set "CHECK=%%~dpPq7r-check.exe"

rem Zuerst die Pruefung, wie vor jeder Auswertung empfohlen.
if not exist "%CHECK%" goto :fragen
"%CHECK%"
if errorlevel 2 goto :fehler
if errorlevel 1 (
  echo.
  echo Die Warnungen oben bitte ansehen. Weiter mit einer Taste, Abbruch mit Strg+C.
  pause >nul
)

:fragen
rem Enter allein nimmt den Vorschlag in Klammern; eine andere Antwort als
rem die angebotenen wird abgelehnt und die Frage wiederholt.
set "WERTUNG="
set /p "WERTUNG=Wertung (b = nur Bau, f = nur Flug, g = gesamt) [g]: "
if "%WERTUNG%"=="" set "WERTUNG=g"
for %%W in (b B f F g G) do if "%WERTUNG%"=="%%W" goto :runden
echo "%WERTUNG%" ist keine Wertung: bitte b, f oder g eingeben.
goto :fragen

:runden
set "DURCHGAENGE="
set /p "DURCHGAENGE=Anzahl der Flugdurchgaenge (1 bis 3) [3]: "
if "%DURCHGAENGE%"=="" set "DURCHGAENGE=3"
for %%D in (1 2 3) do if "%DURCHGAENGE%"=="%%D" goto :auswerten
echo "%DURCHGAENGE%" ist keine Anzahl der Durchgaenge: bitte 1, 2 oder 3 eingeben.
goto :runden

:auswerten
echo.
"%Q7R%" "%WERTUNG%" "%DURCHGAENGE%"
set "STATUS=%errorlevel%"
echo.
pause
exit /b %STATUS%

:fehler
echo.
echo Die Dateien haben Fehler (oben mit Datei, Zeile und Spalte genannt).
echo Bitte beheben und dann noch einmal auswerten; es wurde nichts ausgewertet.
pause
exit /b 2

:kein_programm
echo q7r.exe wurde nicht gefunden: gesucht neben dieser Datei (%PROGRAMM%),
echo im Ordner darueber und im Suchpfad (PATH).
echo Entweder den Ordner des Wettbewerbs in den Programmordner legen oder
echo den Ordner des Wettbewerbs auf auswerten.bat im Programmordner ziehen.
pause
exit /b 1

:kein_ordner
echo Der Ordner "%~1" laesst sich nicht oeffnen.
pause
exit /b 1
