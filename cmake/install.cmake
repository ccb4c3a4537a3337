# cmake --install: the program, its shipped files and man page, and the calculation
# library with its headers and a package config for find_package(Brixo95). cpack -G DEB
# packs the same files.
include(CMakePackageConfigHelpers)

install(TARGETS brixo95 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/Stamm.dat ${PROJECT_SOURCE_DIR}/data/BEDIENUNG.DOC
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brixo95)
install(FILES ${BRIXO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The library keeps its folder name in the include path: #include <payroll/payroll.h>.
set(BRIXO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/brixo95)
set(BRIXO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brixo95)
set_target_properties(payroll PROPERTIES EXPORT_NAME payroll OUTPUT_NAME brixo95-payroll)
target_include_directories(payroll INTERFACE $<INSTALL_INTERFACE:${BRIXO_INCLUDE_DIR}>)
install(TARGETS payroll EXPORT Brixo95Targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/payroll DESTINATION ${BRIXO_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h")
install(EXPORT Brixo95Targets NAMESPACE Brixo95:: DESTINATION ${BRIXO_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Brixo95Config.cmake.in
                              ${CMAKE_BINARY_DIR}/Brixo95Config.cmake
                              INSTALL_DESTINATION ${BRIXO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/Brixo95ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/Brixo95Config.cmake ${CMAKE_BINARY_DIR}/Brixo95ConfigVersion.cmake
        DESTINATION ${BRIXO_CMAKE_DIR})

# The Debian package. dpkg-shlibdeps works out the libraries' packages (ncursesw, the C++
# runtime, cairo) from what the installed binaries actually link.
set(CPACK_PACKAGE_NAME brixo95)
set(CPACK_PACKAGE_VENDOR "BRIXO 95")
set(CPACK_PACKAGE_CONTACT "BRIXO 95 maintainers <brixo95@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German 1995 payroll calculator (wage tax, insurance, net wage)")
set(CPACK_PACKAGE_DESCRIPTION
    "BRIXO 95 computes the German 1995 wage tax, solidarity surcharge, church tax, social\n insurance and net wage exact to the pfennig, on the 80 x 25 terminal screens of the\n 1995 program or on the command line; with the calculation library and Python module.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3)
set(CPACK_GENERATOR DEB)
include(CPack)
