// The cost of the extended type alone: the number work of scoring a field of
// participants, without any file or console. Two workloads, each a round
// over 99 participants of 21 items marked by three judges:
//   numbers      reads every mark from its token, sums every item as the
//                scoring does (three marks in extended precision, times the
//                coefficient, added to the running sum and stored), scales
//                the total, and writes every mark, item and total as the
//                reports show them;
//   arithmetic   the same sums on marks read beforehand: only the extended
//                operations and the stores.
//
//   q7r_extended_bench [rounds]
//
// prints the nanoseconds per round of each and a checksum of every text and
// total bit pattern: the same on every build, whichever implementation of
// the extended type it has, or the builds would not agree on the reports.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "numeric/extended.h"
#include "numeric/number_token.h"
#include "numeric/score.h"
#include "reports/fields.h"
#include "reports/score_field.h"

namespace {

using q7r::Extended;
using q7r::Score;

// A number field appended to a line, as the reports write it in place.
void AppendScoreField(std::string& line, Extended value, int width, int decimals) {
  char field[q7r::NumberFieldRoom(16)];
  const char* const end = q7r::PutScoreField(field, value, width, decimals);
  line.append(field, static_cast<std::size_t>(end - field));
}

constexpr int kParticipants = 99;
constexpr int kItems = 21;  // 8 build items and 13 flight figures
constexpr int kJudges = 3;

// Marks as the files hold them: halves and a few tenths, 0 to 10.
std::vector<std::string> MarkTokens() {
  std::vector<std::string> tokens;
  std::uint32_t state = 20261223;
  for (int i = 0; i < kParticipants * kItems * kJudges; ++i) {
    state = state * 1103515245U + 12345U;
    const std::uint32_t tenths = (state >> 16U) % 101U;
    const std::uint32_t shown = tenths % 5U == 0 || tenths % 7U == 0 ? tenths : tenths / 5U * 5U;
    tokens.push_back(std::to_string(shown / 10U) + "." + std::to_string(shown % 10U));
  }
  return tokens;
}

Score Stored(Extended x) {
  const std::optional<Score> score = Score::Store(x);
  if (!score) {
    std::fprintf(stderr, "a value could not be stored\n");
    std::exit(1);
  }
  return *score;
}

std::uint64_t Mix(std::uint64_t hash, const std::string& text) {
  for (const char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 0x100000001B3U;
  return hash;
}

std::uint64_t Mix(std::uint64_t hash, Extended x) {
  const q7r::ExtendedParts parts = x.Decompose();
  const std::uint64_t words[] = {parts.negative ? 1U : 0U, parts.biasedExponent, parts.significand};
  for (const std::uint64_t word : words) hash = (hash ^ word) * 0x100000001B3U;
  return hash;
}

std::uint64_t Round(const std::vector<std::string>& tokens, const std::vector<Score>& coefficients,
                    Score factor) {
  std::uint64_t hash = 0xCBF29CE484222325U;
  std::string line;
  std::size_t next = 0;
  for (int participant = 0; participant < kParticipants; ++participant) {
    Score sum;
    line.clear();
    for (int item = 0; item < kItems; ++item) {
      Score marks[kJudges];
      for (Score& mark : marks) {
        mark = Stored(*q7r::ParseRealToken(tokens[next++]));
        AppendScoreField(line, mark.Load(), 6, 1);
      }
      const Extended markSum = (marks[0].Load() + marks[1].Load()) + marks[2].Load();
      const Score coefficient = coefficients[static_cast<std::size_t>(item)];
      AppendScoreField(line, coefficient.Load() * markSum, 7, 1);
      sum = Stored(sum.Load() + coefficient.Load() * markSum);
    }
    const Score total = Stored(sum.Load() * factor.Load() / Extended(3));
    AppendScoreField(line, total.Load(), 9, 2);
    hash = Mix(Mix(hash, line), total.Load());
  }
  return hash;
}

std::uint64_t ArithmeticRound(const std::vector<Score>& marks,
                              const std::vector<Score>& coefficients, Score factor) {
  std::uint64_t hash = 0xCBF29CE484222325U;
  std::size_t next = 0;
  for (int participant = 0; participant < kParticipants; ++participant) {
    Score sum;
    for (int item = 0; item < kItems; ++item) {
      const Extended markSum =
          (marks[next].Load() + marks[next + 1].Load()) + marks[next + 2].Load();
      next += kJudges;
      sum = Stored(sum.Load() + coefficients[static_cast<std::size_t>(item)].Load() * markSum);
    }
    hash = Mix(hash, Stored(sum.Load() * factor.Load() / Extended(3)).Load());
  }
  return hash;
}

// Nanoseconds per round of work(), which must give the same result every
// time; the first round, not counted, warms the caches.
template <typename Work>
long long NanosecondsPerRound(long rounds, Work work, std::uint64_t* checksum) {
  *checksum = work();
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < rounds; ++i) {
    if (work() != *checksum) {
      std::fprintf(stderr, "a round gave other results\n");
      std::exit(1);
    }
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - start);
  return static_cast<long long>(elapsed.count() / rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const long rounds = argc > 1 ? std::atol(argv[1]) : 200;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: q7r_extended_bench [rounds]\n");
    return 2;
  }
  const std::vector<std::string> tokens = MarkTokens();
  std::vector<Score> coefficients;
  for (int item = 0; item < kItems; ++item) coefficients.push_back(Stored(Extended(7 + item % 7)));
  const Score factor = Stored(*q7r::ParseRealToken("1.5"));

  std::vector<Score> marks;
  for (const std::string& token : tokens) marks.push_back(Stored(*q7r::ParseRealToken(token)));

  std::uint64_t numbersSum = 0;
  std::uint64_t arithmeticSum = 0;
  const long long numbers = NanosecondsPerRound(
      rounds, [&] { return Round(tokens, coefficients, factor); }, &numbersSum);
  const long long arithmetic = NanosecondsPerRound(
      rounds * 10, [&] { return ArithmeticRound(marks, coefficients, factor); }, &arithmeticSum);
  std::printf("numbers_ns=%lld arithmetic_ns=%lld checksum=%016llx%016llx\n", numbers, arithmetic,
              static_cast<unsigned long long>(numbersSum),
              static_cast<unsigned long long>(arithmeticSum));
  return 0;
}
