#include "judges/judge_comparison.h"

#include <algorithm>
#include <optional>

#include "export/export_text.h"
#include "model/file_names.h"
#include "numeric/extended.h"
#include "numeric/extended_parts.h"

namespace q7r {

namespace {

// A mark's size is bounded so that every sum of a competition's deviations
// fits with room to spare: 2^29 half points is far beyond any mark.
constexpr std::uint64_t kLargestHalfPoints = std::uint64_t{1} << 29U;

// Twice the mark, when that is an integer of a mark's size. Twice a Score
// is exact in extended precision, and an integer there has no set bit below
// its units.
std::optional<HalfPoints> ToHalfPoints(Score mark) {
  const ExtendedParts parts = (Extended(2) * mark.Load()).Decompose();
  if (parts.significand == 0) return 0;
  // The value is significand * 2^shift.
  const int shift = parts.biasedExponent - kExtendedBias - 63;
  if (parts.biasedExponent == 0 || shift >= 0 || shift <= -64) return std::nullopt;
  const auto below = static_cast<unsigned>(-shift);
  if ((parts.significand & ((std::uint64_t{1} << below) - 1)) != 0) return std::nullopt;
  const std::uint64_t magnitude = parts.significand >> below;
  if (magnitude > kLargestHalfPoints) return std::nullopt;
  const auto value = static_cast<HalfPoints>(magnitude);
  return parts.negative ? -value : value;
}

HalfPoints MedianOfThree(const std::array<HalfPoints, kJudges>& marks) {
  std::array<HalfPoints, kJudges> sorted = marks;
  std::sort(sorted.begin(), sorted.end());
  return sorted[1];
}

class Comparer {
 public:
  Comparer(JudgeComparison& comparison, std::string& fault)
      : comparison_(comparison), fault_(fault) {}

  bool Pilot(int q, const ParticipantMarks& sheet) {
    PilotComparison pilot;
    pilot.participant = q;
    pilot.labels = sheet.labels;
    if (comparison_.buildJudged && !Build(q, sheet, pilot)) return false;
    if (comparison_.flightJudged) {
      for (int round = 1; round <= comparison_.rounds; ++round) {
        if (!Round(q, sheet, round, pilot)) return false;
      }
    }
    comparison_.pilots.push_back(std::move(pilot));
    return true;
  }

 private:
  // Where a mark stands on the pilot's sheet; round 0 for build.
  struct Place {
    int round = 0;
    int item = 0;
    int judge = 0;
  };

  bool Build(int q, const ParticipantMarks& sheet, PilotComparison& pilot) {
    std::int64_t judge3Sum = 0;
    for (int item = 1; item <= kBuildItems; ++item) {
      MarkRow row;
      row.item = item;
      for (int judge = 1; judge <= kJudges; ++judge) {
        if (!Take(q, sheet, sheet.marks.buildMarks[judge][item], {0, item, judge}, row)) {
          return false;
        }
      }
      judge3Sum += row.mark[kJudges - 1];
      pilot.build.push_back(row);
    }
    // The run's rule: judge 3's build marks summing to 0 or less are no
    // build marks, and the build factor stands in for them. Halves of a
    // mark's size add up exactly, in the run's arithmetic as here.
    pilot.withoutJudge3Build = judge3Sum <= 0;
    if (pilot.withoutJudge3Build) {
      comparison_.judges[kJudges].pilotsWithoutBuildMarks.push_back(q);
      return true;
    }
    for (MarkRow& row : pilot.build) Compare(row, /*build=*/true);
    return true;
  }

  bool Round(int q, const ParticipantMarks& sheet, int round, PilotComparison& pilot) {
    RoundRows rows;
    rows.round = round;
    bool anyMark = false;
    for (int item = 1; item <= kFlightItems; ++item) {
      MarkRow row;
      row.item = item;
      for (int judge = 1; judge <= kJudges; ++judge) {
        if (!Take(q, sheet, sheet.marks.flightMarks[round][judge][item], {round, item, judge},
                  row)) {
          return false;
        }
      }
      anyMark = anyMark || row.mark != std::array<HalfPoints, kJudges>{};
      rows.rows.push_back(row);
    }
    rows.flown = anyMark;
    if (rows.flown) {
      for (MarkRow& row : rows.rows) Compare(row, /*build=*/false);
    }
    pilot.flight.push_back(std::move(rows));
    return true;
  }

  void Compare(MarkRow& row, bool build) {
    row.median = MedianOfThree(row.mark);
    row.compared = true;
    for (int judge = 1; judge <= kJudges; ++judge) {
      JudgeFigures& figures = comparison_.judges[judge];
      const HalfPoints deviation = row.Deviation(judge);
      if (build) {
        figures.buildDeviationSum += deviation;
        ++figures.buildMarks;
        if (IsFarOff(deviation)) ++figures.buildFarOff;
      } else {
        figures.flightDeviationSum += deviation;
        ++figures.flightMarks;
        if (IsFarOff(deviation)) ++figures.flightFarOff;
      }
    }
  }

  // The mark in half points into its judge's place of the row; false, and
  // the fault said, when it is none.
  bool Take(int q, const ParticipantMarks& sheet, Score mark, const Place& place, MarkRow& row) {
    if (const std::optional<HalfPoints> halves = ToHalfPoints(mark)) {
      row.mark[static_cast<std::size_t>(place.judge - 1)] = *halves;
      return true;
    }
    const std::string label =
        ExportText(place.round == 0 ? sheet.labels.buildItemLabels[place.item]
                                    : sheet.labels.flightItemLabels[place.item]);
    const std::string where =
        (place.round == 0 ? std::string("Bau") : IntegerText(place.round) + ". Durchgang") + ", " +
        (label.empty() ? "Zeile " + IntegerText(place.item) : label);
    fault_ = ParticipantDataFileName(q) + ": die Note " + ScoreText(mark, 2) +
             " von Punktrichter " + IntegerText(place.judge) + " (" + where +
             ") ist kein ganzer oder halber Punkt; der Bericht vergleicht nur solche Noten";
    return false;
  }

  JudgeComparison& comparison_;
  std::string& fault_;
};

std::string Tenths(std::int64_t tenths) {
  const std::int64_t magnitude = tenths < 0 ? -tenths : tenths;
  std::string text = std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
  if (tenths > 0) return "+" + text;
  if (tenths < 0) return "-" + text;
  return text;
}

}  // namespace

bool CompareJudges(const CompetitionData& data, const MarksTable& marks,
                   JudgeComparison& comparison, std::string& fault) {
  comparison = JudgeComparison();
  comparison.buildJudged = data.settings.judgeBuild;
  comparison.flightJudged = data.settings.judgeFlight;
  comparison.rounds = std::max<int>(1, data.settings.roundCount);
  Comparer comparer(comparison, fault);
  for (int q = 1; q <= data.participantCount; ++q) {
    if (!comparer.Pilot(q, marks[q])) return false;
  }
  return true;
}

std::string HalfPointsText(HalfPoints value) {
  const HalfPoints magnitude = value < 0 ? -value : value;
  return std::string(value < 0 ? "-" : "") + std::to_string(magnitude / 2) +
         (magnitude % 2 == 0 ? ".0" : ".5");
}

std::string DeviationText(HalfPoints value) {
  return (value > 0 ? "+" : "") + HalfPointsText(value);
}

std::string JudgeMeanText(std::int64_t sum, int count) {
  if (count <= 0) return "";
  // sum / count half points are 5 * sum / count tenths of a point.
  const std::int64_t numerator = 5 * sum;
  const std::int64_t magnitude = numerator < 0 ? -numerator : numerator;
  const std::int64_t rounded = (2 * magnitude + count) / (2 * std::int64_t{count});
  return Tenths(numerator < 0 ? -rounded : rounded);
}

}  // namespace q7r
