# The Debian package mrs-suite_VERSION_ARCH.deb (scripts/package.sh builds it): everything the
# install rules put in place (mrs with its manual page and completion, the desktop programs,
# libemfield with its header, desktop entries, icons, documentation). Dependencies come from
# the binaries (dpkg-shlibdeps).
include(GNUInstallDirs)

set(MRS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/mrs-suite)
install(FILES README.md NOTICE DESTINATION ${MRS_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${MRS_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# Debian's own copyright file and changelog, made at configure time.
configure_file(cmake/debian-copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
string(TIMESTAMP MRS_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/debian-changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
set(MRS_PACKAGE_GZ ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${MRS_PACKAGE_GZ}
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright ${MRS_PACKAGE_GZ} DESTINATION ${MRS_DOC_DIR})

# The manual page of each desktop program (mrs has its own, made from its command table),
# dated the day of the configuration (SOURCE_DATE_EPOCH when set).
string(TIMESTAMP MRS_MANUAL_DATE "%Y-%m-%d" UTC)
foreach(MRS_PROGRAM IN ITEMS mrskernel mrsinv mrsmodel hydconv)
  if(TARGET ${MRS_PROGRAM})
    configure_file(cmake/man/${MRS_PROGRAM}.1.in ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1 @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1.gz
      COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1
      DEPENDS ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1)
    list(APPEND MRS_PACKAGE_GZ ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/package/${MRS_PROGRAM}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(mrs_package_files ALL DEPENDS ${MRS_PACKAGE_GZ})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mrs-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "MRS suite developers <mrs-suite@users.noreply.invalid>")
set(CPACK_PACKAGE_VENDOR "MRS suite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "magnetic resonance sounding (surface NMR) desktop suite")
set(CPACK_PACKAGE_DESCRIPTION
"Programs for magnetic resonance sounding, the geophysical method that finds
groundwater from the surface: the kernel of a transmitter loop over a layered
earth (mrskernel), processing and inversion of field soundings into water
content, decay times, permeability and transmissivity (mrsinv), forward
modelling of synthetic soundings (mrsmodel), coupling with the vadose-zone
simulator HYDRUS (hydconv), and the command-line tool mrs that runs the same
computations in scripts. Also the field library libemfield and its header.")
# ldconfig runs through its trigger when the library is installed or removed.
configure_file(cmake/debian-triggers ${CMAKE_BINARY_DIR}/package/triggers COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/triggers)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module needs the interpreter it was built for and numpy (python/CMakeLists.txt).
if(MRS_PYTHON_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${MRS_PYTHON_PACKAGE_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
