# The calculation library as it is installed: Brixo95::payroll, the shared libbrixo95.so.3
# exporting only what the public headers mark BRIXO95_API, and Brixo95::payroll_static, the
# core's own static library, libbrixo95.a. Both require C++20, as their headers do.

# Debian's multiarch folder (lib/x86_64-linux-gnu) under any prefix where the compiler has
# one: the .deb wants it there, and /usr/local and ~/.local search it as well.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(BRIXO_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(BRIXO_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()

# <brixo95/version.h>: the BRIXO95_VERSION macros.
set(BRIXO_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/include/brixo95/version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${BRIXO_VERSION_HEADER} @ONLY)

target_compile_features(payroll PUBLIC cxx_std_20)
target_include_directories(payroll PUBLIC $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/generated/include>
                                          $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(payroll PROPERTIES EXPORT_NAME payroll_static OUTPUT_NAME brixo95)

get_target_property(BRIXO_CORE_SOURCES payroll SOURCES)
add_library(brixo95_shared SHARED ${BRIXO_CORE_SOURCES})
target_include_directories(brixo95_shared
  PRIVATE $<TARGET_PROPERTY:payroll,INTERFACE_INCLUDE_DIRECTORIES>
  INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(brixo95_shared PUBLIC cxx_std_20)
set_target_properties(brixo95_shared PROPERTIES
  OUTPUT_NAME brixo95 EXPORT_NAME payroll
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/libbrixo95.map)
target_link_options(brixo95_shared PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/libbrixo95.map")

# The installed headers, flat under include/brixo95/: the typed API and what it includes,
# nothing else of src/payroll (the law, the rounding, the form's record, the quick masks and
# the old positional entry points stay inside the tree). Each includes only these.
set(BRIXO_PUBLIC_HEADERS amount_text.h brixo95.h export.h field_rules.h proof.h refusals.h results.h schema.h setting_fields.h
                         settings.h settings_file.h types.h)
list(TRANSFORM BRIXO_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/src/payroll/)
