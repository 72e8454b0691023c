# Packages for users, made by CPack from the install rules: on Windows a ZIP to unpack and run,
# on Linux a DEB. Both carry the project version. `cpack --preset linux` and
# `cpack --preset windows` write them to build/<preset>/packages; the tests labelled "package"
# check them there (`ctest --preset linux-package`, `ctest --preset windows-package`).
include(GNUInstallDirs)

if(WIN32)
  # Beside the program: the README with its screenshots, and the licence.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/ondalis-windows.png ${PROJECT_SOURCE_DIR}/docs/ondalis-linux.png
          DESTINATION docs)
else()
  # Debian keeps a package's documents, and its licence as "copyright", in /usr/share/doc/<package>.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ondalis)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ondalis RENAME copyright)
endif()

set(CPACK_PACKAGE_NAME Ondalis)
set(CPACK_PACKAGE_VENDOR "Ondalis developers")
set(CPACK_PACKAGE_CONTACT "Ondalis developers <developers@${ONDALIS_WEB_HOST}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${ONDALIS_WEB_HOST}/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pitch reference that plays a decaying sine tone")
set(CPACK_PACKAGE_DESCRIPTION
    "Type a frequency, a decay time and a volume, press play, and hear a sine tone that dies away by 60 dB over the decay time. The tones come from the shared library vaskel_wav, packaged with its C header, which plays tones or saves them as WAV files.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The builds keep debugging information; users get the binaries without it.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Ondalis-${PROJECT_VERSION}-win64")
  set(ondalis_package ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
else()
  set(CPACK_GENERATOR DEB)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ondalis_deb_architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_NAME ondalis)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ondalis_deb_architecture})
  set(CPACK_DEBIAN_FILE_NAME "ondalis_${PROJECT_VERSION}_${ondalis_deb_architecture}.deb")
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  # Dependencies as the binaries need them; the tone library is ours, in the package itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
  set(ondalis_package ${CPACK_PACKAGE_DIRECTORY}/${CPACK_DEBIAN_FILE_NAME})
endif()
include(CPack)

# Sanitizer builds are left out: their binaries are not what users get, and their library cannot
# be loaded into a plain Python.
if(ONDALIS_BUILD_TESTS AND NOT CMAKE_C_FLAGS MATCHES "-fsanitize")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  if(WIN32)
    # Unpacked into an empty folder, the program starts under Wine with nothing else beside it.
    add_test(NAME package_zip
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/zip_check.py
                     ${ondalis_package} ${PROJECT_VERSION} ${CMAKE_OBJDUMP} ${CMAKE_RC_COMPILER}
                     ${CMAKE_C_COMPILER} ${PROJECT_SOURCE_DIR}/README.md)
    set_tests_properties(package_zip PROPERTIES
      LABELS package RUN_SERIAL ON SKIP_RETURN_CODE 77
      ENVIRONMENT "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  else()
    # Installed with apt-get into this very system, run, and removed again: needs root.
    add_test(NAME package_deb
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/deb_check.py
                     ${ondalis_package} ${PROJECT_VERSION} ${CMAKE_C_COMPILER} ${PROJECT_SOURCE_DIR}/README.md)
    set_tests_properties(package_deb PROPERTIES LABELS package RUN_SERIAL ON SKIP_RETURN_CODE 77)

    # The README's C and Python examples, against the library of this build.
    add_test(NAME readme_examples
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/readme_examples_check.py
                     ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_C_COMPILER}
                     ${PROJECT_SOURCE_DIR}/tone_library $<TARGET_FILE_DIR:vaskel_wav>)
  endif()
endif()
