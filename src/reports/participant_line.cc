#include "reports/participant_line.h"

#include <string>

#include "reports/fields.h"
#include "reports/score_field.h"

namespace q7r {

void WriteParticipantLine(TextWriter& console, const ParticipantEntry& entry) {
  std::string line = PaddedText(entry.name.view(), 15);
  line += " ";
  line += PaddedText(entry.club.view(), 10);
  line += " ";
  line += PaddedText(entry.model.view(), 14);
  line += " ";
  line += IntegerField(entry.channel, 3);
  line += " ";
  console.WriteText(line);
  console.WriteText(ScoreField(entry.buildScore, 7, 1));
  console.WriteText(ScoreField(entry.flightScore, 7, 1));
  console.WriteText(ScoreField(entry.totalScore, 7, 1));
  console.WriteLineEnd();
}

}  // namespace q7r
