/*
 * Turns the standings of several competitions into one ranked table. BuildSeriesTable finds
 * clashing names, merges the entries into one pilot per identity, gives points, lets DropAndTotal
 * pick the counted results, sorts by Compare and then assigns places and tie notes. The order
 * matters: Compare needs totals and dropped marks, and the notes hold positions in the sorted
 * list. Points are whole tenths, so equal sums are exactly equal.
 */
#include "series/series_table.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "export/export_text.h"

namespace q7r {

namespace {

// Beyond any total a competition reaches, and small enough that
// total x 10000 stays far inside 64 bits.
constexpr std::size_t kMostDigits = 12;

struct Identity {
  std::string name;
  std::string club;  // empty unless the name clashes
  bool operator<(const Identity& other) const {
    return std::tie(name, club) < std::tie(other.name, other.club);
  }
};

// The dropped results from the best down, then the best result of all.
struct TieFigures {
  std::vector<std::int64_t> dropped;
  std::int64_t best = 0;
};

TieFigures FiguresOf(const SeriesPilot& pilot) {
  TieFigures figures;
  for (const SeriesCell& cell : pilot.cells) {
    if (!cell.present) continue;
    if (cell.dropped) figures.dropped.push_back(cell.points);
    figures.best = std::max(figures.best, cell.points);
  }
  std::ranges::sort(figures.dropped, std::greater<>());
  return figures;
}

// Which pilot is ahead and by which rule: negative when a is, positive when
// b is, 0 when they share the place. A missing dropped result counts as 0.
struct Order {
  int sign = 0;
  TieStep step = TieStep::kShared;
  bool byTotal = false;
};

Order Compare(const SeriesPilot& a, const SeriesPilot& b) {
  // byTotal tells the caller that there was no tie, so the step has no meaning here.
  if (a.total != b.total) return {a.total > b.total ? -1 : 1, TieStep::kShared, true};
  const TieFigures fa = FiguresOf(a);
  const TieFigures fb = FiguresOf(b);
  const std::size_t n = std::max(fa.dropped.size(), fb.dropped.size());
  // Compared pair by pair from the best down: at equal totals, dropped 700.0 and 300.0 beat 700.0
  // alone, by 300.0 against 0 in the second round.
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t da = i < fa.dropped.size() ? fa.dropped[i] : 0;
    const std::int64_t db = i < fb.dropped.size() ? fb.dropped[i] : 0;
    if (da != db) return {da > db ? -1 : 1, TieStep::kDroppedResult, false};
  }
  if (fa.best != fb.best) return {fa.best > fb.best ? -1 : 1, TieStep::kBestResult, false};
  return {};
}

// Marks all but the best counted results as dropped; of equal points the
// later competition's is dropped first.
void DropAndTotal(SeriesPilot& pilot, std::size_t counted) {
  std::vector<std::size_t> present;
  for (std::size_t i = 0; i < pilot.cells.size(); ++i) {
    if (pilot.cells[i].present) present.push_back(i);
  }
  // Indexes are sorted and not the cells, since a cell's position stands for its competition.
  std::ranges::stable_sort(present, [&](std::size_t a, std::size_t b) {
    return pilot.cells[a].points > pilot.cells[b].points;
  });
  pilot.total = 0;
  for (std::size_t k = 0; k < present.size(); ++k) {
    SeriesCell& cell = pilot.cells[present[k]];
    // With two counted, 900, 700 and 800 keep the first and third, total 1700. Competitions not
    // flown take no slot.
    cell.dropped = k >= counted;
    if (!cell.dropped) pilot.total += cell.points;
  }
}

std::string MappedName(const SeriesDefinition& definition, const std::string& name, bool& mapped) {
  const std::string folded = FoldedName(name);
  for (const Spelling& spelling : definition.spellings) {
    // The first spelling that fits wins, and its target is not looked up again.
    if (FoldedName(spelling.from) == folded) {
      mapped = true;
      return spelling.to;
    }
  }
  mapped = false;
  return std::string(TrimmedText(name));
}

}  // namespace

std::optional<std::int64_t> TenthsOfPrintedScore(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view tenth = point == std::string_view::npos ? "" : text.substr(point + 1);
  // "873.4" gives 8734, "12" gives 120 and "-0.5" gives -5; "12.", ".5", "1.25" and an empty text
  // are refused.
  if (whole.empty() || whole.size() > kMostDigits || tenth.size() > 1 ||
      (point != std::string_view::npos && tenth.empty())) {
    return std::nullopt;
  }
  const auto digits = [](std::string_view s) {
    return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(tenth)) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), value);
  value = value * 10 + (tenth.empty() ? 0 : tenth[0] - '0');
  return negative ? -value : value;
}

std::int64_t PointsFor(const SeriesDefinition& definition, int place, std::int64_t totalTenths,
                       std::int64_t winnerTenths) {
  if (definition.rule == PointsRule::kPlaceTable) {
    const auto index = static_cast<std::size_t>(place);
    // Places count from 1: with points 25 and 20, place 2 gives 200 tenths and place 3 gives 0.
    if (place < 1 || index > definition.placePoints.size()) return 0;
    return std::int64_t{10} * definition.placePoints[index - 1];
  }
  // Keeps the division from a zero divisor. Adding half the divisor does the rounding: 8734
  // against 9500 is 174689500 / 19000, so 9194 tenths or 919.4.
  if (winnerTenths <= 0 || totalTenths <= 0) return 0;
  // Points in tenths: total / winner x 1000 x 10, to the nearest tenth.
  return (totalTenths * 20000 + winnerTenths) / (2 * winnerTenths);
}

SeriesTable BuildSeriesTable(const SeriesDefinition& definition,
                             const std::vector<Standing>& standings) {
  SeriesTable table;
  const std::size_t competitions = standings.size();

  // Names that two pilots of one competition share are told apart by club.
  std::set<std::string> clashing;
  for (const Standing& standing : standings) {
    std::set<std::string> seen;
    for (const StandingEntry& entry : standing) {
      bool mapped = false;
      const std::string name = FoldedName(MappedName(definition, entry.name, mapped));
      // The set is new per competition, so a name clashes when repeated within one list, not
      // across lists. Mapping comes first, so two spellings of one name can clash too.
      if (!seen.insert(name).second) clashing.insert(name);
    }
  }

  // Holds positions in table.pilots, not pointers, because push_back may move the pilots.
  std::map<Identity, std::size_t> index;
  for (std::size_t c = 0; c < competitions; ++c) {
    Standing ordered = standings[c];
    std::ranges::stable_sort(ordered, {}, &StandingEntry::place);
    // Stays 0 when nobody has place 1, and per mille points are then 0 for the whole list.
    std::int64_t winner = 0;
    for (const StandingEntry& entry : ordered) {
      if (entry.place == 1) winner = entry.totalTenths;
    }
    for (const StandingEntry& entry : ordered) {
      bool mapped = false;
      const std::string name = MappedName(definition, entry.name, mapped);
      Identity identity{FoldedName(name), ""};
      // Once a name clashes in one competition, the club joins its key in all of them; otherwise
      // one pilot would get two keys.
      if (clashing.contains(identity.name)) identity.club = FoldedName(entry.club);
      auto [at, added] = index.try_emplace(identity, table.pilots.size());
      if (added) {
        SeriesPilot pilot;
        pilot.name = name;
        pilot.club = std::string(TrimmedText(entry.club));
        pilot.cells.resize(competitions);
        table.pilots.push_back(std::move(pilot));
      }
      SeriesPilot& pilot = table.pilots[at->second];
      SeriesCell& cell = pilot.cells[c];
      // A filled cell means the same identity twice in one list. The first entry stays, and the
      // loop goes on to collect further cases.
      if (cell.present) {
        table.problems.push_back(
            "\"" + ExportText(name) + "\"" +
            (identity.club.empty() ? "" : " (" + ExportText(pilot.club) + ")") +
            " steht zweimal in der Ergebnisliste des Wettbewerbs " + std::to_string(c + 1));
        continue;
      }
      cell.present = true;
      cell.points = PointsFor(definition, entry.place, entry.totalTenths, winner);
      const std::string written(TrimmedText(entry.name));
      if (written != pilot.name) table.matches.push_back({c, written, pilot.name, mapped});
    }
  }
  if (!table.problems.empty()) {
    table.pilots.clear();
    table.matches.clear();
    return table;
  }

  const std::size_t counted =
      definition.counted > 0 ? static_cast<std::size_t>(definition.counted) : competitions;
  for (SeriesPilot& pilot : table.pilots) DropAndTotal(pilot, counted);
  std::ranges::stable_sort(table.pilots, [](const SeriesPilot& a, const SeriesPilot& b) {
    const int sign = Compare(a, b).sign;
    if (sign != 0) return sign < 0;
    // Names settle the listing of pilots equal by the rules, not their place.
    return FoldedName(a.name) < FoldedName(b.name);
  });
  for (std::size_t i = 0; i < table.pilots.size(); ++i) {
    SeriesPilot& pilot = table.pilots[i];
    pilot.place = static_cast<int>(i) + 1;
    if (i == 0) continue;
    SeriesPilot& above = table.pilots[i - 1];
    // Neighbours suffice in a sorted list. Two equal pilots behind the winner both get 2 and the
    // next gets 4, since a place starts from the position.
    const Order order = Compare(above, pilot);
    if (order.byTotal) continue;
    table.ties.push_back({i - 1, i, order.step});
    if (order.sign == 0) {
      // Copied from above, so the place travels down a group of three or more.
      pilot.place = above.place;
      pilot.sharedPlace = true;
      above.sharedPlace = true;
    }
  }
  return table;
}

}  // namespace q7r
