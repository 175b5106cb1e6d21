#include "check/coefficient_rules.h"

#include <string>

namespace q7r {

CoefficientRules::CoefficientRules(const SourceFile& source, CheckReport& report)
    : FileRules(source, report) {
  runSays_ = "; q7r meldet \"Koeffizientendatei existiert nicht !\"";
}

void CoefficientRules::OpenFailed(int code) {
  AddWhole(Severity::kError,
           "kann nicht gelesen werden: " + source_.Reason(code) +
               "; q7r meldet \"Koeffizientendatei existiert nicht !\" und bricht ab",
           Then::kStop);
}

void CoefficientRules::Number(const NumberRead& read) {
  Reached(read.token.offset);
  std::string what;
  switch (read.place.kind) {
    case ValuePlace::Kind::kBuildCoefficient:
      what = "Baukoeffizient " + std::to_string(read.place.item);
      break;
    case ValuePlace::Kind::kFlightCoefficient:
      what = "Flugkoeffizient " + std::to_string(read.place.item);
      break;
    case ValuePlace::Kind::kBuildFactor:
      what = "Baufaktor";
      break;
    default:
      what = "Flugfaktor";
      break;
  }
  Explain(read, what, false, ", ebenso jede weitere Zahl dahinter");
}

}  // namespace q7r
