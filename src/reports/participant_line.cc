/*
 * Builds one console line of 67 characters, texts cut or padded and numbers right-aligned, so
 * successive lines stay in columns unless a number outgrows its field.
 */
#include "reports/participant_line.h"

#include "reports/report_line.h"

namespace q7r {

void WriteParticipantLine(TextWriter& console, const ParticipantEntry& entry) {
  ReportLine line(console);
  line.Padded(entry.name.view(), 15).Text(" ");
  line.Padded(entry.club.view(), 10).Text(" ");
  line.Padded(entry.model.view(), 14).Text(" ");
  line.Integer(entry.channel, 3).Text(" ");
  line.Number(entry.buildScore, 7, 1);
  line.Number(entry.flightScore, 7, 1);
  line.Number(entry.totalScore, 7, 1).End();
}

}  // namespace q7r
