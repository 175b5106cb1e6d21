/*
 * Creates the start list, writes a header without date and time, then the table, and closes the
 * file. Rows are ordered by scanning the participants once per start number, which leaves the data
 * unsorted and unchanged.
 */
#include "reports/start_list.h"

#include "reports/fields.h"
#include "reports/report_header.h"
#include "reports/report_line.h"

namespace q7r {

void WriteStartList(OutputTextFile& file, const CompetitionData& data,
                    std::int16_t participantCount) {
  file.CreateForWriting(kStartListName);
  ReportHeader(file, data.info, data.clock, false);
  file.WriteText(" Startnr. und Kanalbelegung");
  file.WriteLineEnd();
  file.WriteLineEnd();
  file.WriteText(
      " Nr."
      " Name               "
      "  Modell            "
      " KANAL");
  file.WriteLineEnd();
  file.WriteText(DashRule(78));
  file.WriteLineEnd();
  ReportLine row(file);
  for (int startNumber = 1; startNumber <= participantCount; ++startNumber) {
    for (int q = 1; q <= participantCount; ++q) {
      const ParticipantEntry& entry = data.participants[q];
      // A number nobody holds simply yields no row, so gaps are harmless: with numbers 1 and 3
      // among three participants, the second pass writes nothing.
      if (entry.startNumber != startNumber) continue;
      row.Integer(startNumber, 3).Text(" ");
      row.Padded(entry.name.view(), 20).Text(" ");
      row.Padded(entry.model.view(), 20).Text(" ");
      row.Integer(entry.channel, 3).End();
    }
  }
  file.CloseTextFile();
}

}  // namespace q7r
