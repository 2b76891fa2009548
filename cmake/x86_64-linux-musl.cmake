# Static x86-64 Linux build against musl instead of glibc (Debian's
# musl-tools): the check that the library's results owe nothing to the C
# library's mathematics (tools/test-all.sh compares its fingerprints with the
# glibc build's).
#
# musl-gcc compiles C against musl.  Debian has no C++ standard library for
# musl, so C++ is compiled by g++ with musl's headers in place of glibc's and
# only the header-only part of libstdc++ (templates and inline functions:
# the library and the fingerprint program use nothing else).  The few
# language-support functions such code calls (operator new and delete, the
# failure reports of the containers) come from tools/musl/cxx_support.cpp,
# and musl-gcc links the whole program statically (with the static library:
# configure with -DWSJ_BUILD_STATIC=ON and build the target wsj_fingerprint).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER g++)
set(WSJ_MUSL ON)

execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE wsj_gxx_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=include OUTPUT_VARIABLE wsj_gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CMAKE_CXX_FLAGS_INIT
  "-include ${CMAKE_CURRENT_LIST_DIR}/../tools/musl/libstdcxx_on_musl.h -nostdinc -isystem /usr/include/c++/${wsj_gxx_version} -isystem /usr/include/x86_64-linux-gnu/c++/${wsj_gxx_version} -isystem /usr/include/x86_64-linux-musl -isystem ${wsj_gcc_include} -fno-exceptions -fno-rtti")
set(CMAKE_CXX_LINK_EXECUTABLE "musl-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
