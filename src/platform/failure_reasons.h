// The reasons a file step can fail for, as the user reads them (German,
// UTF-8), shared by every platform's DescribeFailure so that a failure
// reads the same on each.
#ifndef Q7R_PLATFORM_FAILURE_REASONS_H_
#define Q7R_PLATFORM_FAILURE_REASONS_H_

#include <string_view>

namespace q7r::reasons {

inline constexpr std::string_view kNotAnOrdinaryFile =
    "keine gew\xC3\xB6hnliche Datei (eine benannte Pipe oder ein Ger\xC3\xA4t)";
inline constexpr std::string_view kLeadsToAnInput =
    "der Name f\xC3\xBChrt auf eine Eingabedatei, die unver\xC3\xA4ndert bleibt";
inline constexpr std::string_view kDiskFull = "kein Platz mehr auf dem Datentr\xC3\xA4ger";
inline constexpr std::string_view kAccessDenied = "Zugriff verweigert";
inline constexpr std::string_view kWriteProtected =
    "Datentr\xC3\xA4ger ist schreibgesch\xC3\xBCtzt";
inline constexpr std::string_view kIsADirectory = "ist ein Verzeichnis";
inline constexpr std::string_view kPathNotFound = "Pfad nicht gefunden";
inline constexpr std::string_view kNameTooLong = "Name zu lang";
inline constexpr std::string_view kTooManyOpenFiles = "zu viele offene Dateien";
inline constexpr std::string_view kOutputClosed =
    "die Ausgabe ist geschlossen (kein Programm liest sie mehr)";

}  // namespace q7r::reasons

#endif  // Q7R_PLATFORM_FAILURE_REASONS_H_
