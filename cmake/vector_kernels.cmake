# Compile options of the two vector kernel units (src/fft/vector_kernels_*.cpp).
#
# The 256-bit unit is the one unit compiled for more than the base
# instruction set: AVX2 on x86-64, with fused multiply-add explicitly off (a
# fused a*b+c rounds once where the scalar kernel rounds twice, so it would
# change results).  The library chooses it at run time only on processors
# that have AVX2.  On other architectures the unit compiles to "no wide
# kernels".
#
# GCC schedules both units' instructions before register allocation, with
# an eye on register pressure, as it does by default on aarch64 (where the
# 128-bit unit is the phones' kernels) but not on x86-64.  The butterflies'
# long chains of additions then start earlier and overlap better; the
# arithmetic and its order are untouched (only independent instructions
# move).
#
# Set as per-file options, which GCC and clang both honour, so the units are
# the same with either compiler except for GCC's scheduler.
#
#   wsj_vector_kernel_options()  marks the units in the calling directory (a
#                                source file property is seen only by the
#                                targets of the directory that sets it)
function(wsj_vector_kernel_options)
  set(scheduling "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(scheduling -fschedule-insns -fsched-pressure)
  endif()
  set(wide "")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(wide -mavx2 -mno-fma)
  endif()
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/fft/vector_kernels_narrow.cpp
    PROPERTIES COMPILE_OPTIONS "${scheduling}")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/fft/vector_kernels_wide.cpp
    PROPERTIES COMPILE_OPTIONS "${wide};${scheduling}")
endfunction()
