# Installation: headers under include/glint/, the library with its SONAME links,
# glint.pc for pkg-config, a CMake package exporting glint::glint, and the
# README with the licences of what the library carries (the font) under
# share/doc/glint/.
include(CMakePackageConfigHelpers)

install(TARGETS glint EXPORT glintTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glint)

set(GLINT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/glint)
install(EXPORT glintTargets NAMESPACE glint:: DESTINATION ${GLINT_CMAKE_DIR})
configure_package_config_file(cmake/glintConfig.cmake.in
  ${CMAKE_BINARY_DIR}/glintConfig.cmake INSTALL_DESTINATION ${GLINT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/glintConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/glintConfig.cmake ${CMAKE_BINARY_DIR}/glintConfigVersion.cmake
  DESTINATION ${GLINT_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so the tree can move.
file(RELATIVE_PATH GLINT_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/glint.pc.in ${CMAKE_BINARY_DIR}/glint.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/glint.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY LICENSES DESTINATION ${CMAKE_INSTALL_DOCDIR})
