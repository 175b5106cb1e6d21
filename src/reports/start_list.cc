#include "reports/start_list.h"

#include <string>

#include "reports/fields.h"
#include "reports/report_header.h"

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
  file.WriteText(std::string(78, '-'));
  file.WriteLineEnd();
  for (int startNumber = 1; startNumber <= participantCount; ++startNumber) {
    for (int q = 1; q <= participantCount; ++q) {
      const ParticipantEntry& entry = data.participants[q];
      if (entry.startNumber != startNumber) continue;
      std::string row = IntegerField(startNumber, 3);
      row += " ";
      row += PaddedText(entry.name.view(), 20);
      row += " ";
      row += PaddedText(entry.model.view(), 20);
      row += " ";
      row += IntegerField(entry.channel, 3);
      file.WriteText(row);
      file.WriteLineEnd();
    }
  }
  file.CloseTextFile();
}

}  // namespace q7r
