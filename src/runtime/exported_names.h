// How the library's calls to its own exported names stay inside it.
//
// Every exported C name (median, fft, raman_denoise_batch, rtNaN, ...; the
// JNI entry points aside) is, inside the library, the hidden symbol
// wsj_internal_NAME: each library source is compiled with this header
// forced in first (src/CMakeLists.txt), whose renaming pragmas apply to
// every declaration and definition of those names.  So no call or load of
// the library binds to a function or table of the same name that a program,
// or another shared library, defines: not through the dynamic linker (the
// internal names are hidden), not in a static link (the internal names are
// not the public ones).  The public name is an alias of the hidden
// definition, made in the source that defines it (WSJ_PUBLIC_ALIAS, listed
// beside the name in its family's exports.txt); it has the same address,
// type and size.  The static library weakens the aliases, so that a
// program's own median links beside it.
//
// The hidden declarations also let the compiler call and inline the
// library's functions directly, without the procedure linkage table
// (bench/CMakeLists.txt, WSJ_BENCH_BINDINGS, times the other ways).
#pragma once

// The public headers' declarations are hidden inside the library.
#define WSJ_API __attribute__((visibility("hidden")))

// #pragma redefine_extname NAME wsj_internal_NAME for every exported name
// (generated from the families' exports.txt).  The renaming leaves local
// variables and C++ functions of those names alone, as it should; clang
// says so for each of them (-Wpragmas), which would make a local called
// eps or filter a build failure.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpragmas"
#endif
#include "wsj_internal_names.inc"

// The public name of an exported function or table defined in this
// translation unit: an alias, with default visibility, of its hidden
// definition.  The alias comes before the definition, so it lacks what the
// compiler finds out about the definition later (that it cannot throw);
// GCC's warning of that is quietened (no C caller can tell).
#if defined(__clang__)
#define WSJ_ALIAS_WARNINGS_OFF
#define WSJ_ALIAS_WARNINGS_ON
#else
#define WSJ_ALIAS_WARNINGS_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmissing-attributes\"")
#define WSJ_ALIAS_WARNINGS_ON _Pragma("GCC diagnostic pop")
#endif
#define WSJ_PUBLIC_ALIAS(name)                                                   \
  WSJ_ALIAS_WARNINGS_OFF                                                         \
  extern "C" __typeof__(name) wsj_public_alias_##name __asm__(#name)          \
      __attribute__((alias("wsj_internal_" #name), visibility("default"))); \
  WSJ_ALIAS_WARNINGS_ON
