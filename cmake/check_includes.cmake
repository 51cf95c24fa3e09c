# Fails when a file named in LIST includes a header of a backend's own library (SDL, GL, curl,
# gpsd, GIO, toml, nlohmann, ...); touches STAMP otherwise. The build runs it for the layers that
# must not see those libraries: the interfaces, the engine and the components.
set(forbidden "SDL|SDL2/|epoxy/|GL/|GLES|EGL/|ft2build|freetype|curl/|gps\\.h|gio/|glib|librsvg/"
              "|cairo|toml\\+\\+/|nlohmann/|spng|png\\.h|sqlite3|jni\\.h")
string(JOIN "" forbidden ${forbidden})
file(READ ${LIST} files)
foreach(file IN LISTS files)
  file(STRINGS ${file} found REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${forbidden})")
  if(found)
    list(GET found 0 first)
    string(STRIP "${first}" first)
    message(FATAL_ERROR "${file}: ${first}: only a backend (platform/<backend>/) may include "
                        "its library's headers")
  endif()
endforeach()
file(TOUCH ${STAMP})
