# Install rules and packages.
#
# Linux: `cmake --install` puts the library (in GNUInstallDirs' multiarch
# folder on Debian, e.g. lib/x86_64-linux-gnu), palvix.h, the palvix tool and
# its man page, a CMake package (find_package(Palvix)) and a pkg-config file
# under the prefix. `cpack -G DEB` makes three Debian packages of them under
# /usr, one per install component:
#   runtime  libpalvix<soname>  the shared library
#   dev      libpalvix-dev      header, .so link, CMake package, pkg-config
#                               file, the guides and their examples
#   tool     palvix             the palvix tool and its man page
#   python   python3-palvix     the Python binding, on the system's library
# each with its copyright file and changelog (packaging/debian/).
#
# Windows: everything lies in one flat folder, as a host program's folder
# holds Palvix.dll beside its executable: the DLL, palvix.exe, palvix.h, the
# .def file, an import library for mingw (libPalvix.dll.a) and one for
# MSVC-style linkers (Palvix.lib), a sample Tessival.ini, README.txt, LICENSE
# and the docs. `cpack` makes the zip of it: Palvix-<version>-win32.zip from
# the 32-bit tree, Palvix-<version>-win64.zip from the 64-bit one.
#
# Both widths in one zip: configure the 32-bit tree with PALVIX_WIN64_TREE
# naming a built 64-bit tree. Its cpack then makes Palvix-<version>-windows.zip,
# in which what differs between the widths (the DLL, the tool, the .def file
# and the import libraries: the "binaries" component) lies in x86/ and x64/,
# and what both share (header, settings sample, docs: "common") lies above.

# Debian puts libraries in the architecture's own folder under any prefix;
# GNUInstallDirs chooses it by itself only for the prefix /usr.
# (A tree configured before kept "lib" in its cache: that is taken as the
# default too.)
include(GNUInstallDirs)
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version
   AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  set(CMAKE_INSTALL_FULL_LIBDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
endif()
include(CMakePackageConfigHelpers)

set(PALVIX_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PALVIX_RUNTIME_PACKAGE libpalvix${PROJECT_VERSION_MAJOR})

if(WIN32)
  set(palvix_bin_dir .)
  set(palvix_lib_dir .)
  set(palvix_include_dir .)
  set(palvix_doc_dir docs)
  set(palvix_sample_dir .)
  set(component_runtime binaries)
  set(component_dev common)
  set(component_tool binaries)
else()
  set(palvix_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(palvix_lib_dir ${CMAKE_INSTALL_LIBDIR})
  set(palvix_include_dir ${CMAKE_INSTALL_INCLUDEDIR})
  # The guides belong to the package for building host programs.
  set(palvix_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/libpalvix-dev)
  set(palvix_sample_dir ${palvix_doc_dir}/examples)
  set(component_runtime runtime)
  set(component_dev dev)
  set(component_tool tool)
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
  install(TARGETS palvix EXPORT PalvixTargets
          LIBRARY DESTINATION ${palvix_lib_dir} COMPONENT runtime NAMELINK_COMPONENT dev)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/palvix.h ${PROJECT_SOURCE_DIR}/include/palvix.hpp
        DESTINATION ${palvix_include_dir} COMPONENT ${component_dev})
install(TARGETS palvix_cli RUNTIME DESTINATION ${palvix_bin_dir} COMPONENT ${component_tool})

# --- Documentation and the sample settings file -----------------------------

if(WIN32)
  # What a user of the zip opens has Windows line ends: README.txt, LICENSE
  # and Tessival.ini in Notepad (whose versions before Windows 10 1809 show a
  # file of bare line feeds as one line), the guides and examples also in the
  # VB6 and VBA editors, which take a file of bare line feeds for one line.
  # The header and the .def file are for compilers and linkers, which read
  # either, and stay as they are.
  function(palvix_crlf_copy source target)
    file(READ ${source} text)
    file(CONFIGURE OUTPUT ${target} CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  set(crlf_dir ${CMAKE_BINARY_DIR}/packaging/crlf)
  palvix_crlf_copy(${PALVIX_PACKAGING_DIR}/Tessival.ini ${crlf_dir}/Tessival.ini)
  palvix_crlf_copy(${PALVIX_PACKAGING_DIR}/windows/README.txt ${crlf_dir}/README.txt)
  palvix_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${crlf_dir}/LICENSE)
  file(GLOB_RECURSE palvix_docs RELATIVE ${PROJECT_SOURCE_DIR}/docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*)
  foreach(doc IN LISTS palvix_docs)
    palvix_crlf_copy(${PROJECT_SOURCE_DIR}/docs/${doc} ${crlf_dir}/docs/${doc})
  endforeach()
  palvix_crlf_copy(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${crlf_dir}/docs/CHANGELOG.md)
  install(DIRECTORY ${crlf_dir}/docs/ DESTINATION ${palvix_doc_dir} COMPONENT ${component_dev})
  install(FILES ${crlf_dir}/Tessival.ini DESTINATION ${palvix_sample_dir} COMPONENT ${component_dev})
  # What a user of the zip reads first, at its top.
  install(FILES ${crlf_dir}/README.txt ${crlf_dir}/LICENSE DESTINATION . COMPONENT common)
else()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${palvix_doc_dir} COMPONENT ${component_dev})
  install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${palvix_doc_dir} COMPONENT ${component_dev})
  install(FILES ${PALVIX_PACKAGING_DIR}/Tessival.ini DESTINATION ${palvix_sample_dir}
          COMPONENT ${component_dev})
  include(${PROJECT_SOURCE_DIR}/cmake/DebianFiles.cmake)
endif()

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
  # (dlltool makes no folder, and not every generator makes it first.)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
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
  install(EXPORT PalvixTargets NAMESPACE Palvix:: DESTINATION ${palvix_cmake_dir} COMPONENT dev)
  configure_package_config_file(${PALVIX_PACKAGING_DIR}/PalvixConfig.cmake.in
                                ${CMAKE_BINARY_DIR}/packaging/PalvixConfig.cmake
                                INSTALL_DESTINATION ${palvix_cmake_dir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/PalvixConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/PalvixConfig.cmake
                ${CMAKE_BINARY_DIR}/packaging/PalvixConfigVersion.cmake
          DESTINATION ${palvix_cmake_dir} COMPONENT dev)

  # The prefix is filled in when installing, so that a package built for
  # /usr says /usr whatever prefix the build tree was configured with.
  set(PALVIX_INSTALL_PREFIX "@PALVIX_INSTALL_PREFIX@")
  configure_file(${PALVIX_PACKAGING_DIR}/palvix.pc.in ${CMAKE_BINARY_DIR}/packaging/palvix.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/packaging/palvix.pc.in\" pc)
    string(REPLACE \"@PALVIX_INSTALL_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/packaging/palvix.pc\" \"\${pc}\")" COMPONENT dev)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/palvix.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endif()

# --- Packages ----------------------------------------------------------------

set(CPACK_PACKAGE_NAME palvix)
set(CPACK_PACKAGE_VENDOR "Palvix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Palvix developers <palvix@example.org>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Binaries without their symbol tables, on both systems.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "QR Code symbols as 1-bit BMP files, and scans read back from a serial-port scanner")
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
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev tool)
  if(PALVIX_PYTHON_PACKAGE)
    list(APPEND CPACK_COMPONENTS_ALL python)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/palvix")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies from the binaries themselves (libc, libstdc++, libpng, and
  # for the tool the runtime package: see DebianFiles.cmake).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PALVIX_DEBIAN_RUNTIME_LIBDIR})

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${PALVIX_RUNTIME_PACKAGE})
  # The library packages of several architectures install side by side
  # (each one's files lie in its own multiarch folder, the shared ones are
  # the same bytes). CPack 3.25 has no variable for the Multi-Arch field: it
  # rides on the Section line, which CPack writes as it is given.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs\nMulti-Arch: same")
  # The shlibs file, and ldconfig by its trigger, never from a script. A
  # program built against this version runs with any later one of the same
  # soname; the symbols file says, per function, the version it came with.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # CPack writes an ldconfig call into postinst and postrm of a package with
  # a library in /usr/lib/...; naming those scripts as our own makes it write
  # none, and as no such files exist, the package has none.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PALVIX_PACKAGING_DIR}/debian/triggers
      ${PALVIX_DEBIAN_SYMBOLS}
      ${PALVIX_PACKAGING_DIR}/debian/no-such-file/postinst
      ${PALVIX_PACKAGING_DIR}/debian/no-such-file/postrm)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "QR Code symbols as BMP files, and serial scanner input (library)
Palvix turns data into QR Code symbols written as uncompressed 1-bit BMP
files, and reads the payloads that a serial-port barcode scanner sends back
into part files. This package holds the shared library.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpalvix-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel\nMulti-Arch: same")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${PALVIX_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEV_DESCRIPTION
      "QR Code symbols as BMP files, and serial scanner input (development)
Palvix turns data into QR Code symbols written as uncompressed 1-bit BMP
files, and reads the payloads that a serial-port barcode scanner sends back
into part files. This package holds the header, the link to the shared
library, the CMake package, the pkg-config file and the guides for host
programs in C, C#, Delphi and VBA.")

  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME palvix)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TOOL_DESCRIPTION
      "QR Code symbols from the command line, and a scanner simulator
The palvix tool encodes a text, a file or a three-part payload as a QR Code
symbol (BMP, PNG, SVG or drawn on the terminal), listens to a serial-port
barcode scanner, sends scans as a scanner does for testing host programs,
and splits a three-part payload into its parts.")

  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-palvix)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  # Pure Python that loads the shared library by its soname through ctypes.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, ${PALVIX_RUNTIME_PACKAGE} (>= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "QR Code symbols from Python, through libpalvix
The palvix module encodes bytes and text as QR Code symbols with libpalvix
and writes them as PNG, SVG, BMP or terminal text, with the standard library
alone; the grid is a buffer that NumPy takes without a copy.")
endif()
include(CPack)
