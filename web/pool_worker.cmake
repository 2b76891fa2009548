# Makes the script of the threaded module's pool workers for the page
# (site/lib-threads/wavelet_smooth_wasm.worker.js) from Emscripten's.
# The page hands it, and the module's factory, to the pool as blob: URLs,
# so that a worker started again after a cancel requests nothing.  A blob:
# URL is no base for relative URLs, and the factory makes the URL of its
# .wasm file from its own unless the module has a locateFile: the pool's
# module gets one that names the file alone (it never fetches it; the
# compiled module comes with the pool's first message).
#   cmake -DINPUT=... -DOUTPUT=... -P pool_worker.cmake
file(READ ${INPUT} script)
set(plain "var Module={};")
string(FIND "${script}" "${plain}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "pool_worker.cmake: ${INPUT} does not start its module with ${plain}")
endif()
string(REPLACE "${plain}" "var Module={locateFile:function(path){return path}};" script "${script}")
file(WRITE ${OUTPUT} "${script}")
