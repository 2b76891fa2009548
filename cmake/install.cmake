# What `cmake --install` puts under the prefix (GNUInstallDirs layout):
#   include/wavelet_smooth_jni.h, include/wavelet_smooth_jni/*.h
#   LIBDIR/libwavelet_smooth_jni.so* (and libwavelet_smooth_jni.a if built)
#   LIBDIR/libwavelet_smooth_io.so*   the reader library (include/wavelet_smooth_io.h)
#   LIBDIR/cmake/wavelet_smooth_jni/  CMake package (imported targets)
#   LIBDIR/pkgconfig/wavelet_smooth_jni.pc
#   bin/wavelet-smooth                the command-line denoiser
#   share/man/man1/wavelet-smooth.1   its manual page (docs/CMakeLists.txt)
#   share/java/wavelet-smooth-jni.jar the Java classes (java/CMakeLists.txt)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WSJ_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wavelet_smooth_jni)

# Public headers: the umbrella and every family header, whichever exist.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

set(wsj_installed_libraries wavelet_smooth_jni)
if(TARGET wavelet_smooth_io)
  list(APPEND wsj_installed_libraries wavelet_smooth_io)
endif()
if(TARGET wavelet_smooth_jni_static)
  list(APPEND wsj_installed_libraries wavelet_smooth_jni_static)
endif()
install(TARGETS ${wsj_installed_libraries} EXPORT wavelet_smooth_jni_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# CMake package: find_package(wavelet_smooth_jni CONFIG); any release of the
# same major version satisfies a request.
install(EXPORT wavelet_smooth_jni_targets NAMESPACE wavelet_smooth_jni::
        FILE wavelet_smooth_jniTargets.cmake DESTINATION ${WSJ_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/wavelet_smooth_jniConfig.cmake.in
  ${PROJECT_BINARY_DIR}/wavelet_smooth_jniConfig.cmake INSTALL_DESTINATION ${WSJ_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/wavelet_smooth_jniConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wavelet_smooth_jniConfig.cmake
              ${PROJECT_BINARY_DIR}/wavelet_smooth_jniConfigVersion.cmake
        DESTINATION ${WSJ_PACKAGE_DIR})

# pkg-config: written at install time, because the prefix is known only then
# (cmake --install --prefix DIR).
install(CODE "
  set(WSJ_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/wavelet_smooth_jni.pc.in\")
  set(WSJ_PC_VERSION \"${PROJECT_VERSION}\")
  set(WSJ_PC_LIBDIR_SETTING \"${CMAKE_INSTALL_LIBDIR}\")
  set(WSJ_PC_INCLUDEDIR_SETTING \"${CMAKE_INSTALL_INCLUDEDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_pkgconfig.cmake\")
")

# The command-line denoiser finds the library relative to itself, so an
# installed prefix works wherever it lies.
if(TARGET wavelet-smooth)
  file(RELATIVE_PATH wsj_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(wavelet-smooth PROPERTIES INSTALL_RPATH "$ORIGIN/${wsj_bin_to_lib}")
  install(TARGETS wavelet-smooth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
