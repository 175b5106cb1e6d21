# Which implementation of the extended type the build uses. Both give the
# same bits; the x87 unit is faster, the software one runs everywhere.
#
#   Q7R_EXTENDED_IMPLEMENTATION  x87 or soft, for the numeric layer
#   Q7R_EXTENDED_SOURCE          its implementation file in src/numeric/
#   Q7R_EXTENDED_DEFINITION      the macro that tells numeric/extended.h
#
# The x87 unit serves where long double is its 80-bit format (x86 with GCC
# or Clang) unless Q7R_SOFT_EXTENDED asks for the software type, which CI
# does on x86-64 so that it is checked against the hardware on every run.
# Everywhere else (aarch64, where long double is a 128-bit quad) the
# software type is the only choice; it needs a 128-bit unsigned integer
# type for products and quotients.
include(CheckCXXSourceCompiles)

option(Q7R_SOFT_EXTENDED "Compute the extended format in software even where the x87 unit could" OFF)

check_cxx_source_compiles([[
#include <limits>
#if !defined(__x86_64__) && !defined(__i386__)
#error not an x86 processor
#endif
static_assert(std::numeric_limits<long double>::digits == 64 &&
              std::numeric_limits<long double>::max_exponent == 16384 &&
              std::numeric_limits<long double>::min_exponent == -16381);
int main() { return 0; }
]] Q7R_HAVE_X87_LONG_DOUBLE)

check_cxx_source_compiles([[
#if !defined(__SIZEOF_INT128__)
#error no 128-bit integer type
#endif
__extension__ typedef unsigned __int128 Wide;
int main() { Wide w = 1; return static_cast<int>(w >> 64U); }
]] Q7R_HAVE_INT128)

if(Q7R_HAVE_X87_LONG_DOUBLE AND NOT Q7R_SOFT_EXTENDED)
  set(Q7R_EXTENDED_IMPLEMENTATION x87)
elseif(Q7R_HAVE_INT128)
  set(Q7R_EXTENDED_IMPLEMENTATION soft)
else()
  message(FATAL_ERROR
    "No implementation of the extended format for this compiler: long double is not the "
    "x87 80-bit format and there is no unsigned __int128 for the software one "
    "(build with GCC or Clang).")
endif()
set(Q7R_EXTENDED_SOURCE extended_${Q7R_EXTENDED_IMPLEMENTATION}.cc)
string(TOUPPER ${Q7R_EXTENDED_IMPLEMENTATION} implementation)
set(Q7R_EXTENDED_DEFINITION Q7R_EXTENDED_${implementation})
message(STATUS "Extended format: ${Q7R_EXTENDED_IMPLEMENTATION}")
