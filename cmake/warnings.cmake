# Compiler warnings, set per target so that code the project does not own
# (GoogleTest, built from source beside the tests) keeps its own settings.
#
#   wsj_target_warnings(target)  -Wall -Wextra -Wpedantic on the target's
#                                C and C++ sources, and -Werror with
#                                WSJ_WERROR=ON (tools/test-all.sh sets it).
option(WSJ_WERROR "Treat compiler warnings as errors" OFF)

function(wsj_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(WSJ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
