# Install rules and packages.
#
# Linux: `cmake --install` puts the library, palvix.h, the palvix tool, a CMake
# package (find_package(Palvix)) and a pkg-config file under the prefix;
# `cpack -G DEB` makes a Debian package of the same files under /usr.
#
# Windows: everything lies in one flat folder, as a host program's folder
# holds Palvix.dll beside its executable: the DLL, palvix.exe, palvix.h, the
# .def file, an import library for mingw (libPalvix.dll.a) and one for
# MSVC-style linkers (Palvix.lib), a sample Tessival.ini and the docs.
# `cpack` makes the zip of it: Palvix-<version>-win32.zip from the 32-bit
# tree, Palvix-<version>-win64.zip from the 64-bit one.
#
# Both widths in one zip: configure the 32-bit tree with PALVIX_WIN64_TREE
# naming a built 64-bit tree. Its cpack then makes Palvix-<version>-windows.zip,
# in which what differs between the widths (the DLL, the tool, the .def file
# and the import libraries: the "binaries" component) lies in x86/ and x64/,
# and what both share (header, settings sample, docs: "common") lies above.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PALVIX_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  set(palvix_bin_dir .)
  set(palvix_lib_dir .)
  set(palvix_include_dir .)
  set(palvix_doc_dir docs)
  set(palvix_sample_dir .)
else()
  set(palvix_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(palvix_lib_dir ${CMAKE_INSTALL_LIBDIR})
  set(palvix_include_dir ${CMAKE_INSTALL_INCLUDEDIR})
  set(palvix_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/palvix)
  set(palvix_sample_dir ${palvix_doc_dir}/examples)
  # The shared library's name carries its interface version.
  set_target_properties(palvix PROPERTIES VERSION ${PROJECT_VERSION}
                                          SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# --- The library, its header and the tool -----------------------------------

target_include_directories(palvix INTERFACE $<INSTALL_INTERFACE:${palvix_include_dir}>)
if(WIN32)
  # The import libraries are made below.
  install(TARGETS palvix RUNTIME DESTINATION ${palvix_bin_dir} COMPONENT binaries)
else()
  install(TARGETS palvix EXPORT PalvixTargets LIBRARY DESTINATION ${palvix_lib_dir})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/palvix.h ${PROJECT_SOURCE_DIR}/include/palvix.hpp
        DESTINATION ${palvix_include_dir}
        COMPONENT common)
install(TARGETS palvix_cli RUNTIME DESTINATION ${palvix_bin_dir} COMPONENT binaries)

# --- Documentation and the sample settings file -----------------------------

install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${palvix_doc_dir} COMPONENT common)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${palvix_doc_dir} COMPONENT common)
install(FILES ${PALVIX_PACKAGING_DIR}/Tessival.ini DESTINATION ${palvix_sample_dir}
        COMPONENT common)

if(WIN32)
  # --- Windows: the .def file and an import library for MSVC-style linkers ---
  # The one the DLL was linked with: the 64-bit one lists the bare names.
  set(palvix_def ${PALVIX_EXPORT_DEF})
  install(FILES ${palvix_def} DESTINATION . COMPONENT binaries)

  # A caller compiled with palvix.h refers to _EnQrText@8, the stdcall name;
  # an import library maps each such decorated name to the undecorated
  # export. (The one the linker writes beside the DLL lists the undecorated
  # names only, so it links no stdcall caller.) Their .def lists the decorated
  # names, taken from the aliases of Palvix.def. x86-64 decorates nothing:
  # there the import libraries are made from the bare names themselves.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(import_def ${palvix_def})
    set(llvm_machine i386:x86-64)
  else()
    file(STRINGS ${palvix_def} def_lines)
    set(import_def_text "LIBRARY Palvix.dll\nEXPORTS\n")
    foreach(line IN LISTS def_lines)
      if(line MATCHES "^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*@[0-9]+)")
        string(APPEND import_def_text "    ${CMAKE_MATCH_1}\n")
      endif()
    endforeach()
    set(import_def ${CMAKE_BINARY_DIR}/packaging/Palvix-decorated.def)
    file(WRITE ${import_def} "${import_def_text}")
    set(llvm_machine i386)
  endif()

  # For mingw: libPalvix.dll.a, in the GNU format, by the toolchain's dlltool.
  if(NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "The toolchain has no dlltool for the import library")
  endif()
  set(mingw_import_lib ${CMAKE_BINARY_DIR}/packaging/libPalvix.dll.a)
  # For MSVC-style linkers: Palvix.lib, in the short import format of lib.exe.
  find_program(PALVIX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(msvc_import_lib ${CMAKE_BINARY_DIR}/packaging/Palvix.lib)
  add_custom_command(OUTPUT ${mingw_import_lib} ${msvc_import_lib}
                     COMMAND ${CMAKE_DLLTOOL} -k -d ${import_def} -l ${mingw_import_lib}
                     COMMAND ${PALVIX_LLVM_DLLTOOL} -m ${llvm_machine} -k -d ${import_def} -l ${msvc_import_lib}
                     DEPENDS ${palvix_def} ${import_def}
                     COMMENT "Making the import libraries libPalvix.dll.a and Palvix.lib")
  add_custom_target(palvix_import_libs ALL DEPENDS ${mingw_import_lib} ${msvc_import_lib})
  install(FILES ${mingw_import_lib} ${msvc_import_lib} DESTINATION . COMPONENT binaries)
else()
  # --- Linux: the CMake package and the pkg-config file ----------------------
  set(palvix_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Palvix)
  install(EXPORT PalvixTargets NAMESPACE Palvix:: DESTINATION ${palvix_cmake_dir})
  configure_package_config_file(${PALVIX_PACKAGING_DIR}/PalvixConfig.cmake.in
                                ${CMAKE_BINARY_DIR}/packaging/PalvixConfig.cmake
                                INSTALL_DESTINATION ${palvix_cmake_dir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/PalvixConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/PalvixConfig.cmake
                ${CMAKE_BINARY_DIR}/packaging/PalvixConfigVersion.cmake
          DESTINATION ${palvix_cmake_dir})

  # The prefix is filled in when installing, so that a package built for
  # /usr says /usr whatever prefix the build tree was configured with.
  set(PALVIX_INSTALL_PREFIX "@PALVIX_INSTALL_PREFIX@")
  configure_file(${PALVIX_PACKAGING_DIR}/palvix.pc.in ${CMAKE_BINARY_DIR}/packaging/palvix.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/packaging/palvix.pc.in\" pc)
    string(REPLACE \"@PALVIX_INSTALL_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/packaging/palvix.pc\" \"\${pc}\")")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/palvix.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# --- Packages ----------------------------------------------------------------

set(CPACK_PACKAGE_NAME palvix)
set(CPACK_PACKAGE_VENDOR "Palvix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "QR Code symbols as 1-bit BMP files, and scans read back from a serial-port scanner")
set(CPACK_PACKAGE_CONTACT "Palvix developers <palvix@localhost>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(PALVIX_WIN64_TREE "" CACHE PATH
      "A built 64-bit Windows tree whose binaries the zip carries in x64/ (32-bit tree only)")
  if(PALVIX_WIN64_TREE)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      message(FATAL_ERROR "PALVIX_WIN64_TREE belongs to the 32-bit tree's configuration")
    endif()
    set(CPACK_SYSTEM_NAME windows)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CMAKE_BINARY_DIR};Palvix;common;/"
        "${CMAKE_BINARY_DIR};Palvix;binaries;/x86"
        "${PALVIX_WIN64_TREE};Palvix;binaries;/x64")
  endif()
  set(CPACK_PACKAGE_FILE_NAME Palvix-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/palvix")
  # Dependencies from the binaries themselves (libc, libstdc++), and a shlibs
  # file with the ldconfig trigger for the shared library.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
include(CPack)
