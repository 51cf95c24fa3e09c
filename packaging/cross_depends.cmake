# CPack reads this when it makes the package of a cross build: dpkg-shlibdeps computes the
# Depends against the sysroot's libraries and the dpkg database tools/sysroot.sh made there,
# since this machine's database knows only its own architecture's packages.
if(NOT CPACK_CRUSCOTTO_SYSROOT)
  return()
endif()
set(root ${CPACK_CRUSCOTTO_SYSROOT})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
# dpkg-shlibdeps reads the package's name from a debian/control, as in a source package.
file(WRITE ${work}/debian/control
     "Source: cruscotto\n\nPackage: cruscotto\nArchitecture: ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
          dpkg-shlibdeps -O --admindir=${root}/var/lib/dpkg
          -l${root}/lib/${CPACK_CRUSCOTTO_MULTIARCH} -l${root}/usr/lib/${CPACK_CRUSCOTTO_MULTIARCH}
          -e${CPACK_CRUSCOTTO_PROGRAM}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE found
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
string(REGEX MATCH "shlibs:Depends=([^\n]*)" line "${found}")
if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "dpkg-shlibdeps for ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}: ${errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
