// Competitions as text for the checker's tests: a small fixed one whose
// lines the tests edit, and a generator of valid competitions in the many
// layouts the readers allow.
#ifndef Q7R_TESTS_SUPPORT_COMPETITION_TEXT_H_
#define Q7R_TESTS_SUPPORT_COMPETITION_TEXT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace q7r::testing {

using Files = std::map<std::string, std::string>;

// Lines joined with CR LF, the last one ended too.
std::string CrLfLines(const std::vector<std::string>& lines);

// The participant file of the format's example: header on lines 1-6, the
// build separator on line 8, build items on lines 9-16, the gap line 17,
// the flight separator on line 20 and the flight items on lines 21-33.
std::vector<std::string> ExampleParticipantLines(const std::string& name, int startNumber,
                                                 int channel);

// koeff.dat, q7r_info.txt and TEILN_01.dat (Pilot Eins, start number 1,
// channel 35) and TEILN_02.dat (Pilot Zwei, 2, 40), all valid.
Files SmallCompetition();

// A valid competition of 1 to 20 participants drawn from the seed: free
// layouts (columns, tabs, marks over two lines, optional headings, code
// page 437 umlauts), distinct channels, start numbers 1..count, marks in
// 0..10, with or without an info file.
Files GeneratedCompetition(std::uint32_t seed);

// The text as a present-day editor writes it: every code page 437 byte as
// UTF-8, CR LF as LF.
std::string AsUtf8WithLf(const std::string& legacy);

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_COMPETITION_TEXT_H_
