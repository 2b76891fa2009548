# Install-time step: writes wavelet_smooth_jni.pc for the prefix being
# installed to (CMAKE_INSTALL_PREFIX of the install run) and records it in the
# install manifest.  Inputs: WSJ_PC_TEMPLATE, WSJ_PC_VERSION and the
# configured LIBDIR/INCLUDEDIR (relative to the prefix, or absolute).
function(wsj_pc_dir setting out_value out_path)
  if(IS_ABSOLUTE "${setting}")
    set(${out_value} "${setting}" PARENT_SCOPE)
    set(${out_path} "${setting}" PARENT_SCOPE)
  else()
    set(${out_value} "\${prefix}/${setting}" PARENT_SCOPE)
    set(${out_path} "${CMAKE_INSTALL_PREFIX}/${setting}" PARENT_SCOPE)
  endif()
endfunction()

set(WSJ_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
wsj_pc_dir("${WSJ_PC_LIBDIR_SETTING}" WSJ_PC_LIBDIR wsj_libdir_path)
wsj_pc_dir("${WSJ_PC_INCLUDEDIR_SETTING}" WSJ_PC_INCLUDEDIR wsj_includedir_path)
set(wsj_pc_file "${wsj_libdir_path}/pkgconfig/wavelet_smooth_jni.pc")

message(STATUS "Installing: $ENV{DESTDIR}${wsj_pc_file}")
configure_file("${WSJ_PC_TEMPLATE}" "$ENV{DESTDIR}${wsj_pc_file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${wsj_pc_file}")
