# What Debian wants in every package besides the files themselves: the
# machine-readable copyright file and the changelog, compressed, in
# /usr/share/doc/<package>/; and the tool's man page. Included by
# Packaging.cmake on Linux.

set(debian_out ${CMAKE_BINARY_DIR}/packaging/debian)
configure_file(${PALVIX_PACKAGING_DIR}/debian/changelog.in ${debian_out}/changelog @ONLY)

# gzip -9n: the best compression, and no name or time stamp in the file, so
# that the same sources give the same package.
function(palvix_gzip source target)
  add_custom_command(OUTPUT ${target}
                     COMMAND gzip -9nc ${source} > ${target}
                     DEPENDS ${source}
                     COMMENT "Compressing ${target}")
endfunction()

palvix_gzip(${debian_out}/changelog ${debian_out}/changelog.gz)
palvix_gzip(${PALVIX_PACKAGING_DIR}/palvix.1 ${debian_out}/palvix.1.gz)
add_custom_target(palvix_debian_files ALL DEPENDS ${debian_out}/changelog.gz ${debian_out}/palvix.1.gz)

# The runtime package's symbols file (dpkg-gensymbols' format): every export
# of the version script, with the version it came with, from the script's
# "since" comments. Programs built against the library then depend on the
# oldest version that has every function they call.
set(palvix_version_script ${PROJECT_SOURCE_DIR}/src/boundary/libpalvix.map)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${palvix_version_script})
file(STRINGS ${palvix_version_script} version_script_lines)
set(symbols_text "libpalvix.so.${PROJECT_VERSION_MAJOR} ${PALVIX_RUNTIME_PACKAGE} #MINVER#\n")
string(APPEND symbols_text "* Build-Depends-Package: libpalvix-dev\n")
set(since "")
foreach(line IN LISTS version_script_lines)
  if(line MATCHES "since ([0-9]+\\.[0-9]+\\.[0-9]+)")
    set(since ${CMAKE_MATCH_1})
  elseif(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*);")
    if(NOT since)
      message(FATAL_ERROR "${palvix_version_script}: ${CMAKE_MATCH_1} has no \"since\" version above it")
    endif()
    string(APPEND symbols_text " ${CMAKE_MATCH_1}@Base ${since}\n")
  endif()
endforeach()
set(PALVIX_DEBIAN_SYMBOLS ${debian_out}/symbols)
file(CONFIGURE OUTPUT ${PALVIX_DEBIAN_SYMBOLS} CONTENT "${symbols_text}" @ONLY)

# dpkg-shlibdeps knows a library of a package being built by the DEBIAN
# folder above it, and reads that folder's symbols file. This folder stands
# for the runtime package: the built library under its soname, and the
# symbols file above. So the tool's package (and any other built here that
# links the library) depends on the runtime package through the symbols file,
# as on any library Debian packages.
set(PALVIX_DEBIAN_RUNTIME_LIBDIR ${debian_out}/runtime-root/${CMAKE_INSTALL_LIBDIR})
file(MAKE_DIRECTORY ${debian_out}/runtime-root/DEBIAN ${PALVIX_DEBIAN_RUNTIME_LIBDIR})
file(CONFIGURE OUTPUT ${debian_out}/runtime-root/DEBIAN/symbols CONTENT "${symbols_text}" @ONLY)
file(CREATE_LINK ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libpalvix.so.${PROJECT_VERSION_MAJOR}
     ${PALVIX_DEBIAN_RUNTIME_LIBDIR}/libpalvix.so.${PROJECT_VERSION_MAJOR} SYMBOLIC)

# component:package
set(debian_components runtime:${PALVIX_RUNTIME_PACKAGE} dev:libpalvix-dev tool:palvix)
if(PALVIX_PYTHON_PACKAGE)
  list(APPEND debian_components python:python3-palvix)
endif()
foreach(pair IN LISTS debian_components)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PALVIX_PACKAGING_DIR}/debian/copyright ${debian_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${debian_out}/palvix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
