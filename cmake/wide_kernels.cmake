# The 256-bit transform kernels (src/fft/vector_kernels_wide.cpp) are the
# one unit compiled for more than the base instruction set: AVX2 on x86-64,
# with fused multiply-add explicitly off (a fused a*b+c rounds once where the
# scalar kernel rounds twice, so it would change results).  The library
# chooses them at run time only on processors that have AVX2.
#
# Set as per-file options, which GCC and clang both honour, so the unit is
# wide with either compiler.  On other architectures the unit compiles to
# "no wide kernels".
#
#   wsj_wide_kernel_options()  marks the unit in the calling directory (a
#                              source file property is seen only by the
#                              targets of the directory that sets it)
function(wsj_wide_kernel_options)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/fft/vector_kernels_wide.cpp
      PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
  endif()
endfunction()
