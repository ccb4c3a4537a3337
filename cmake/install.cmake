# cmake --install and the Debian packages. cpack -G DEB makes one package per component,
# split as Debian splits a library:
#   brixo95          the program, its shipped files, man page, bash completion, systemd unit
#   libbrixo95-3     the shared calculation library libbrixo95.so.3
#   libbrixo95-dev   headers, static library, CMake package, brixo95.pc
#   python3-brixo95  the Python module (python/ installs into this component)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/library.cmake)

set(BRIXO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(BRIXO_MAINTAINER "BRIXO 95 maintainers <maintainers@brixo95.example>")

# The package version is the project's; the changelog's newest entry must say the same.
file(STRINGS ${BRIXO_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^brixo95 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_head}', not version ${PROJECT_VERSION}")
endif()

# ---- The program ----------------------------------------------------------------------
# Tells brixo95 --init run from the build tree where the source tree's data/ is; never
# installed.
file(GENERATE OUTPUT $<TARGET_FILE_DIR:brixo95>/brixo95-build-tree CONTENT "${PROJECT_SOURCE_DIR}\n")
install(TARGETS brixo95 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT brixo95)
install(FILES ${PROJECT_SOURCE_DIR}/data/Stamm.dat ${PROJECT_SOURCE_DIR}/data/BEDIENUNG.DOC
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brixo95 COMPONENT brixo95)
install(FILES ${BRIXO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT brixo95)
if(BRIXO_WASM)
  install(DIRECTORY ${BRIXO_OFFLINE_PAGE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brixo95/web COMPONENT brixo95)
endif()
install(FILES ${BRIXO_PACKAGING_DIR}/brixo95.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME brixo95
        COMPONENT brixo95)

# The web server's unit and its settings, /etc/brixo95/Stamm.dat (a conffile in the .deb).
# Both depend on the prefix, which is known only when installing: /usr puts the settings
# into /etc, any other prefix into its own etc/. A settings file already there is the
# administrator's and stays.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc /etc)
  else()
    set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  if(NOT EXISTS \"\$ENV{DESTDIR}\${etc}/brixo95/Stamm.dat\")
    file(INSTALL DESTINATION \"\${etc}/brixo95\" TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/data/Stamm.dat\")
  endif()
  set(BRIXO_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(BRIXO_SYSCONFDIR \"\${etc}\")
  configure_file(\"${BRIXO_PACKAGING_DIR}/brixo95.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/unit/brixo95.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/packaging/unit/brixo95.service\")
" COMPONENT brixo95)

# ---- The library ----------------------------------------------------------------------
# The public headers (library.cmake) flat under include/brixo95/, reached as
# <brixo95/brixo95.h> with include/ as the include path; they include each other by bare
# file name.
set(BRIXO_CMAKE_DIR ${BRIXO_LIBDIR}/cmake/Brixo95)
install(FILES ${BRIXO_PUBLIC_HEADERS} ${BRIXO_VERSION_HEADER}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brixo95 COMPONENT libbrixo95-dev)
install(TARGETS brixo95_shared EXPORT Brixo95Targets
        LIBRARY DESTINATION ${BRIXO_LIBDIR} COMPONENT libbrixo95-3 NAMELINK_SKIP)
install(TARGETS brixo95_shared EXPORT Brixo95Targets
        LIBRARY DESTINATION ${BRIXO_LIBDIR} COMPONENT libbrixo95-dev NAMELINK_ONLY)
install(TARGETS payroll EXPORT Brixo95Targets
        ARCHIVE DESTINATION ${BRIXO_LIBDIR} COMPONENT libbrixo95-dev)
install(EXPORT Brixo95Targets NAMESPACE Brixo95:: DESTINATION ${BRIXO_CMAKE_DIR}
        COMPONENT libbrixo95-dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Brixo95Config.cmake.in
                              ${CMAKE_BINARY_DIR}/Brixo95Config.cmake
                              INSTALL_DESTINATION ${BRIXO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/Brixo95ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/Brixo95Config.cmake ${CMAKE_BINARY_DIR}/Brixo95ConfigVersion.cmake
        DESTINATION ${BRIXO_CMAKE_DIR} COMPONENT libbrixo95-dev)
# pkg-config finds the prefix from where the file lies, so any --prefix works.
file(RELATIVE_PATH BRIXO_PC_TO_PREFIX /prefix/${BRIXO_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/brixo95.pc.in ${CMAKE_BINARY_DIR}/brixo95.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/brixo95.pc DESTINATION ${BRIXO_LIBDIR}/pkgconfig
        COMPONENT libbrixo95-dev)

# ---- Every package's copyright and changelog -------------------------------------------
set(BRIXO_PACKAGES brixo95 libbrixo95-3 libbrixo95-dev)
if(TARGET brixo95_python)
  list(APPEND BRIXO_PACKAGES python3-brixo95)
endif()
set(BRIXO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${BRIXO_CHANGELOG_GZ}
  COMMAND gzip -9nc ${BRIXO_PACKAGING_DIR}/changelog > ${BRIXO_CHANGELOG_GZ}
  DEPENDS ${BRIXO_PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${BRIXO_CHANGELOG_GZ})
foreach(package ${BRIXO_PACKAGES})
  install(FILES ${BRIXO_PACKAGING_DIR}/copyright ${BRIXO_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()

# ---- The Debian packages --------------------------------------------------------------
# dpkg-shlibdeps works out each package's libraries (ncursesw, the C++ runtime, fontconfig)
# from what its binaries link.
set(CPACK_PACKAGE_NAME brixo95)
set(CPACK_PACKAGE_VENDOR "The BRIXO 95 authors")
set(CPACK_PACKAGE_CONTACT "${BRIXO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${BRIXO_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SOURCE brixo95)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
# The library package's shlibs; and ldconfig by trigger, not by maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_ldconfig_trigger.cmake)

set(CPACK_DEBIAN_BRIXO95_PACKAGE_NAME brixo95)
set(CPACK_DEBIAN_BRIXO95_PACKAGE_SECTION utils)
# The PDF printouts are drawn in DejaVu Sans Mono.
set(CPACK_DEBIAN_BRIXO95_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_BRIXO95_PACKAGE_SUGGESTS python3-brixo95)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/brixo95/conffiles "/etc/brixo95/Stamm.dat\n")
set(CPACK_DEBIAN_BRIXO95_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/brixo95/conffiles)
set(CPACK_DEBIAN_BRIXO95_DESCRIPTION [[German 1995 payroll calculator (wage tax, insurance, net wage)
BRIXO 95 computes the German wage tax (Lohnsteuer), solidarity surcharge,
church tax, social insurance, Arbeitskammer contribution and net wage of the
pay year 1995 exact to the pfennig, as the 1995 DOS program did. It shows that
program's 80 x 25 screens on a terminal, prints result sheets and tax tables
(also as PDF), and computes whole files of cases on the command line.
This package holds the program, its settings, man page, bash completion and a
systemd unit for its web server (installed, not enabled).]])

set(CPACK_DEBIAN_LIBBRIXO95-3_PACKAGE_NAME libbrixo95-3)
set(CPACK_DEBIAN_LIBBRIXO95-3_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBBRIXO95-3_DESCRIPTION [[German 1995 payroll calculation library of BRIXO 95
The library computes the German wage tax, solidarity surcharge, church tax,
social insurance and net wage of the pay year 1995 exact to the pfennig, the
same figures as the BRIXO 95 program.
This package holds the shared library libbrixo95.so.3.]])

set(CPACK_DEBIAN_LIBBRIXO95-DEV_PACKAGE_NAME libbrixo95-dev)
set(CPACK_DEBIAN_LIBBRIXO95-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBBRIXO95-DEV_PACKAGE_DEPENDS "libbrixo95-3 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBBRIXO95-DEV_DESCRIPTION [[German 1995 payroll calculation library of BRIXO 95 (development files)
The library computes the German wage tax, solidarity surcharge, church tax,
social insurance and net wage of the pay year 1995 exact to the pfennig, the
same figures as the BRIXO 95 program.
This package holds the C++20 headers (<brixo95/brixo95.h>), the static
library, the CMake package (find_package(Brixo95)) and brixo95.pc.]])

if(TARGET brixo95_python)
  # The module is built for one Python; it needs that one.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON3-BRIXO95_PACKAGE_NAME python3-brixo95)
  set(CPACK_DEBIAN_PYTHON3-BRIXO95_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON3-BRIXO95_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
  # brixo95.dask needs Dask's DataFrame on its distributed scheduler; nothing else does.
  set(CPACK_DEBIAN_PYTHON3-BRIXO95_PACKAGE_SUGGESTS python3-distributed)
  set(CPACK_DEBIAN_PYTHON3-BRIXO95_DESCRIPTION [[German 1995 payroll calculation for Python (BRIXO 95)
The Python module brixo95 computes the German wage tax, solidarity surcharge,
church tax, social insurance and net wage of the pay year 1995 exact to the
pfennig, the same figures as the BRIXO 95 program, amounts as Decimal.]])
endif()
include(CPack)
