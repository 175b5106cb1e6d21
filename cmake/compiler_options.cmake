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
