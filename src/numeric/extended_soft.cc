// Extended held as a SoftExtended: its fields are the value's own.
#include "numeric/extended.h"

namespace q7r {

Extended Extended::Compose(ExtendedParts parts) { return Extended(SoftExtended::FromParts(parts)); }

ExtendedParts Extended::Decompose() const { return value_.Parts(); }

bool Extended::IsFinite() const { return value_.IsFinite(); }
bool Extended::IsNegative() const { return value_.IsNegative(); }

}  // namespace q7r
