# Installs the systemd units with ExecStart naming the installed program. The prefix is known
# only now (`cmake --install --prefix`, or /usr when CPack stages the package).
cmake_policy(VERSION 3.25)
set(bindir "${CMAKE_INSTALL_PREFIX}/bin")
foreach(unit user/cruscotto.service system/cruscotto-kiosk.service)
  get_filename_component(name "${unit}" NAME)
  file(READ "${CRUSCOTTO_UNITS_DIR}/${name}.in" text)
  string(CONFIGURE "${text}" text @ONLY)
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/${unit}")
  message(STATUS "Installing: ${target}")
  file(WRITE "${target}" "${text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
endforeach()
