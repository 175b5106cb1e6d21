/*
 * Holds the rules for what the scorer may type and turns accepted numbers into one fixed text
 * form. Decimal input is trimmed, read into whole hundredths and written back from them, so range
 * and step checks are exact integer arithmetic. The parsers return the value and fill *error only
 * on a refusal, while CheckText returns the refusal itself and nothing when the text is fine.
 * CheckPilots judges the list as a whole and only reports. No state is kept between calls.
 */
#include "desk/field_rules.h"

#include <map>

#include "check/legacy_text.h"
#include "desk/file_text.h"

namespace q7r::desk {

namespace {

std::string FieldName(TextField field) {
  switch (field) {
    case TextField::kName:
      return "Name";
    case TextField::kClub:
      return "Verein";
    case TextField::kModel:
      return "Modell";
    case TextField::kRemark:
      return "Bemerkung";
    case TextField::kTitle:
      return "Titel";
    case TextField::kDateLabel:
      return "Datumszeile";
    case TextField::kLabel:
      return "Bezeichnung";
  }
  return "Feld";
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A plain decimal with "," or "." as the point: its value in hundredths, or
// nothing for anything else (signs, exponents, letters, more places).
std::optional<long> Hundredths(std::string_view text) {
  // One digit on either side of the point is enough, so ",5" gives 50 and "7," gives 700, while a
  // lone "," or empty text gives nothing.
  long whole = 0;
  long fraction = 0;
  int places = 0;
  bool point = false;
  bool digit = false;
  for (const char ch : text) {
    if (ch == ',' || ch == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      digit = true;
      if (point) {
        if (++places > 2) return std::nullopt;
        fraction = fraction * 10 + (ch - '0');
      } else {
        // Tested before the multiplication, so whole ends at 1000009 at most and the hundredths
        // still fit a 32-bit long.
        if (whole > 100000) return std::nullopt;
        whole = whole * 10 + (ch - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  // A single decimal place counts tenths: "7,5" becomes 750, whereas "7,05" already has two places
  // and stays 705.
  if (places == 1) fraction *= 10;
  return whole * 100 + fraction;
}

// Expects a value that is not negative. It writes the shortest form, with a point whatever was
// typed: 750 gives "7.5", 705 gives "7.05", 700 gives "7".
std::string HundredthsText(long value) {
  std::string text = std::to_string(value / 100);
  const long fraction = value % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// Counts every byte that is not a UTF-8 continuation byte, so "ü" with its two bytes counts once.
// The text must already be valid UTF-8.
std::size_t Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (const char ch : utf8) count += (static_cast<unsigned char>(ch) & 0xC0U) != 0x80U ? 1 : 0;
  return count;
}

}  // namespace

// The limits count characters, not bytes.
std::size_t MaxLength(TextField field) {
  switch (field) {
    case TextField::kName:
      return 17;  // results list: 18 columns
    case TextField::kClub:
      return 11;  // results list: 12 columns
    case TextField::kModel:
      return 13;  // results list: 14 columns
    case TextField::kRemark:
      return 68;  // the line keeps to 80 columns
    case TextField::kTitle:
      return 78;  // the width of the lists
    case TextField::kDateLabel:
      return 40;
    case TextField::kLabel:
      return 16;  // the marks of the pilot file stay in their columns
  }
  return 0;
}

// The first rule broken decides the message. Validity comes first because the later steps walk and
// count UTF-8 sequences.
std::optional<std::string> CheckText(TextField field, std::string_view utf8) {
  const std::string name = FieldName(field);
  if (!IsValidUtf8(utf8)) return name + ": der Text ist kein gültiges UTF-8.";
  for (const char ch : utf8) {
    // Without the cast, a signed char would make the bytes of an umlaut negative and refuse them
    // as control characters.
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      return name + ": Steuerzeichen (etwa ein Zeilenumbruch) sind nicht erlaubt.";
    }
  }
  if (!ToCp437(utf8)) {
    // Name the first character the files cannot hold.
    for (std::size_t at = 0; at < utf8.size();) {
      const std::size_t length =
          static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : Utf8SequenceLength(utf8, at);
      const std::string_view one = utf8.substr(at, length == 0 ? 1 : length);
      if (!ToCp437(one)) {
        return name + ": das Zeichen \"" + std::string(one) +
               "\" kann in den Dateien nicht gespeichert werden (Codepage 437).";
      }
      at += length == 0 ? 1 : length;
    }
  }
  if (field == TextField::kLabel) {
    // The file's reader takes the label up to the first colon.
    if (utf8.find(':') != std::string_view::npos)
      return name + ": ein Doppelpunkt ist nicht erlaubt.";
    if (Trimmed(utf8).empty()) return name + ": bitte eine Bezeichnung eingeben.";
  }
  // Blanks at the ends count too, since the text is measured as typed.
  if (Characters(utf8) > MaxLength(field)) {
    return name + ": höchstens " + std::to_string(MaxLength(field)) +
           " Zeichen, so breit drucken es die Listen.";
  }
  return std::nullopt;
}

std::optional<int> ParseWholeNumber(std::string_view typed, int low, int high, std::string* error) {
  const std::string text = Trimmed(typed);
  long value = 0;
  // Six digits at most keep value below a million, so the sum cannot overflow. Leading zeros pass:
  // "007" is 7.
  bool ok = !text.empty() && text.size() <= 6;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') ok = false;
    if (ok) value = value * 10 + (ch - '0');
  }
  if (!ok || value < low || value > high) {
    *error = "Bitte eine ganze Zahl von " + std::to_string(low) + " bis " + std::to_string(high) +
             " eingeben.";
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<std::string> ParseMark(std::string_view typed, std::string* error) {
  const std::string text = Trimmed(typed);
  // Empty input is accepted as an empty string, which a caller must tell apart from the nothing of
  // a refusal.
  if (text.empty()) return std::string();
  const std::optional<long> value = Hundredths(text);
  // In hundredths, 10 is 1000 and half a point is 50: "7,5" gives 750 and passes, "7,25" gives 725
  // and is refused.
  if (!value || *value > 1000 || *value % 50 != 0) {
    *error = "Eine Note ist 0 bis 10 in Schritten von 0,5 (zum Beispiel 7,5).";
    return std::nullopt;
  }
  return HundredthsText(*value);
}

std::optional<std::string> ParseWeight(std::string_view typed, std::string* error) {
  const std::optional<long> value = Hundredths(Trimmed(typed));
  // The limit is 1000 in hundredths. Unlike a mark, a weight may not be left empty.
  if (!value || *value > 100000) {
    *error = "Bitte eine Zahl von 0 bis 1000 mit höchstens zwei Nachkommastellen eingeben.";
    return std::nullopt;
  }
  return HundredthsText(*value);
}

std::vector<FieldNote> CheckPilots(const std::vector<Pilot>& pilots) {
  std::vector<FieldNote> notes;
  const int count = static_cast<int>(pilots.size());
  std::map<int, int> starts;
  std::map<int, std::vector<int>> channels;
  for (int i = 0; i < count; ++i) {
    const Pilot& pilot = pilots[static_cast<std::size_t>(i)];
    // With the duplicate check below, a list without start number notes uses each number from 1 to
    // count exactly once.
    if (pilot.startNumber < 1 || pilot.startNumber > count) {
      notes.push_back({false, "Pilot " + std::to_string(i + 1) + ": die Startnummer " +
                                  std::to_string(pilot.startNumber) +
                                  " liegt nicht zwischen 1 und " + std::to_string(count) + "."});
    }
    // emplace leaves an existing entry alone, so every later duplicate is reported against the
    // first pilot with that number.
    auto [it, fresh] = starts.emplace(pilot.startNumber, i + 1);
    if (!fresh) {
      notes.push_back({false, "Pilot " + std::to_string(i + 1) + ": die Startnummer " +
                                  std::to_string(pilot.startNumber) + " hat schon Pilot " +
                                  std::to_string(it->second) + "."});
    }
    // Channel 0 is left out, so several pilots may have it without a note.
    if (pilot.channel != 0) channels[pilot.channel].push_back(i + 1);
  }
  // One note per shared channel, in ascending order: pilots 2 and 5 on the same channel are listed
  // as "2, 5".
  for (const auto& [channel, users] : channels) {
    if (users.size() < 2) continue;
    std::string who;
    for (const int user : users) who += (who.empty() ? "" : ", ") + std::to_string(user);
    notes.push_back(
        {true, "Kanal " + std::to_string(channel) + " teilen sich die Piloten " + who + "."});
  }
  return notes;
}

}  // namespace q7r::desk
