// The judging mode: which of the two judgings count. A judging that does not
// count has its coefficients set to 0, so that its part scores 0; the
// factors stay as read.
#ifndef Q7R_SCORING_JUDGING_MODE_H_
#define Q7R_SCORING_JUDGING_MODE_H_

#include "model/competition_data.h"

namespace q7r {

inline void ZeroUnjudgedCoefficients(const RunSettings& settings, CoefficientSet& coefficients) {
  if (!settings.judgeFlight) {
    for (int i = 1; i <= kFlightItems; ++i) coefficients.flightCoefficients[i] = Score();
  }
  if (!settings.judgeBuild) {
    for (int i = 1; i <= kBuildItems; ++i) coefficients.buildCoefficients[i] = Score();
  }
}

}  // namespace q7r

#endif  // Q7R_SCORING_JUDGING_MODE_H_
