# Warnings and sanitizers for every target, in one place.
# The program's numbers must come out with the same bits on every build:
# no flag that changes floating-point results (no -ffast-math), and no
# contraction of multiply and add.
option(Q7R_WERROR "Treat warnings as errors" OFF)
option(Q7R_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(q7r_set_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -ffp-contract=off)
  if(Q7R_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(Q7R_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The Release build, the one that is installed: the C++ runtime and libgcc
# linked into the program (glibc stays shared, so tools that preload a
# library keep working), which spares the dynamic loader most of its start-up
# work, and link-time optimisation where the compiler supports it. Neither
# changes a floating-point result: the same -ffp-contract=off reaches the
# link-time compilation.
include(CheckIPOSupported)
check_ipo_supported(RESULT Q7R_IPO_SUPPORTED OUTPUT Q7R_IPO_OUTPUT LANGUAGES CXX)
if(Q7R_IPO_SUPPORTED)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
endif()
add_link_options($<$<CONFIG:Release>:-static-libstdc++> $<$<CONFIG:Release>:-static-libgcc>
                 $<$<CONFIG:Release>:-ffp-contract=off>)
