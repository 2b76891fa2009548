# Makes the page's worker one self-contained script (site/worker-bundle.js):
# the Emscripten factory, the JS module and worker.js, their import and
# export statements taken out.  The page starts its workers from this text
# as a blob: URL and hands them the compiled WebAssembly module, so that a
# worker started again (after a cancel) requests nothing.
#   cmake -DFACTORY=... -DMODULE=... -DWORKER=... -DOUTPUT=... -P bundle_worker.cmake
file(READ ${FACTORY} factory)
file(READ ${MODULE} module)
file(READ ${WORKER} worker)
string(REGEX REPLACE "\nexport default createWaveletSmoothModule;" "\n" factory "${factory}")
string(REGEX REPLACE "\nimport [^\n]* from '[^']*';" "\n" module "\n${module}")
string(REGEX REPLACE "\nexport (const|class|function|async function) " "\n\\1 " module "${module}")
string(REGEX REPLACE "\nimport [^\n]* from '[^']*';" "\n" worker "\n${worker}")
foreach(part factory module worker)
  if(${part} MATCHES "\n(import|export) ")
    message(FATAL_ERROR "bundle_worker.cmake: an import or export statement is left in the ${part}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "// Made by web/bundle_worker.cmake from the WebAssembly module's factory,\n"
                     "// web/src/wavelet-smooth.js and web/page/worker.js.\n"
                     "${factory}\n${module}\n${worker}")
