# Makes the Windows zip from the MinGW build; run by the target windows-zip
# as cmake -P with PROGRAMS (the .exe files), STRIP, SOURCE_DIR, STAGE (a
# scratch folder), NAME (the zip's top folder), ZIP (the zip to write) and
# HTML (the folder of the documents rendered as HTML pages, or empty) and
# LICENSES (NAME=FILE for each library built into a program, or empty).
#
# The programs are stripped of their symbols and debug information. The example
# competition's files keep their bytes (code page 437, CR LF); the texts
# meant for reading (the README, the Windows guide, the batch file) get
# CR LF line ends, which every Windows editor and cmd expect.
cmake_minimum_required(VERSION 3.20)

set(top ${STAGE}/${NAME})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${top}/examples)

foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} --strip-all -o ${top}/${name} ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()

file(GLOB examples ${SOURCE_DIR}/examples/*)
file(COPY ${examples} DESTINATION ${top}/examples)

# A text file with CR LF line ends, whatever its lines end with now; a
# further argument is put before it as a paragraph of its own.
function(copy_with_crlf from to)
  file(READ ${from} text)
  if(ARGC GREATER 2)
    set(text "${ARGV2}\n\n${text}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

# The documents as pages for the browser, their links between them intact;
# README.txt points to the scorer's handbook among them in its first line,
# and names the desk in the browser where the zip has it.
set(desk "")
if(EXISTS ${top}/q7r-web.exe)
  set(desk "q7r-web.exe ist der Auswertertisch im Browser: in den Ordner des Wettbewerbs \
kopieren und dort doppelklicken (oder den Ordner auf q7r-web.exe ziehen). Es öffnet die Eingabe \
im Standardbrowser, speichert jede Eingabe sofort in die Dateien des Ordners und wertet mit \
\"Auswerten\" aus wie q7r.exe. Strg+C oder das Schließen des Fensters beendet es.")
endif()
if(HTML)
  file(COPY ${HTML}/ DESTINATION ${top}/Dokumentation)
  set(intro "Die Anleitung fuer den Auswerter als Seite fuer den Browser: Dokumentation\\doc\\anleitung.html")
  if(desk)
    string(APPEND intro "\n\n${desk}")
  endif()
  copy_with_crlf(${SOURCE_DIR}/README.md ${top}/README.txt "${intro}")
elseif(desk)
  copy_with_crlf(${SOURCE_DIR}/README.md ${top}/README.txt "${desk}")
else()
  copy_with_crlf(${SOURCE_DIR}/README.md ${top}/README.txt)
endif()
file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${top})
# The licences of the libraries built into q7r-web.exe, as NAME=FILE.
foreach(license IN LISTS LICENSES)
  string(REGEX REPLACE "=.*" "" name "${license}")
  string(REGEX REPLACE "^[^=]*=" "" file "${license}")
  copy_with_crlf(${file} ${top}/Lizenzen/${name})
endforeach()
copy_with_crlf(${SOURCE_DIR}/doc/windows.md ${top}/Windows.txt)
copy_with_crlf(${SOURCE_DIR}/packaging/windows/auswerten.bat ${top}/auswerten.bat)
# The same batch file beside the example competition, to try it there.
copy_with_crlf(${SOURCE_DIR}/packaging/windows/auswerten.bat ${top}/examples/auswerten.bat)

# The files in a fixed order and with one date, so that the same sources
# give the same zip.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${top}/*)
list(SORT files)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2026-01-01 00:00:00 UTC" -- ${files}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
message(STATUS "Wrote ${ZIP}")
