# Run by cpack after the packages are made. CPack gives every package with a shared
# object below usr/lib maintainer scripts that call ldconfig, be it a library or a private
# plugin. Debian runs ldconfig through a trigger, and only for a package with a library
# where the dynamic linker looks. So each package loses those scripts (the project has no
# maintainer scripts of its own), and a library package gets the trigger; the packages'
# files stay the same.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS "${tree}/DEBIAN/postinst" AND NOT EXISTS "${tree}/DEBIAN/postrm")
    file(REMOVE_RECURSE "${tree}")
    continue()
  endif()
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  file(GLOB libraries "${tree}/usr/lib/lib*.so.*" "${tree}/usr/lib/*-linux-gnu/lib*.so.*"
       "${tree}/lib/lib*.so.*" "${tree}/lib/*-linux-gnu/lib*.so.*")
  if(libraries)
    file(WRITE "${tree}/DEBIAN/triggers" "activate-noawait ldconfig\n")
    file(CHMOD "${tree}/DEBIAN/triggers" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
