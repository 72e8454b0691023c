# The program on Linux: the same form on a Qt 6 Widgets implementation of the class layer, sound
# through the tone library's SDL2 service, and the rules that install it.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The layer, for the program and for the tests that drive the real form.
add_library(ondalis_qt_layer OBJECT forms.cpp forms_qt.cpp shell_qt.cpp locale_posix.cpp)
target_link_libraries(ondalis_qt_layer PUBLIC ondalis_portable Qt6::Widgets)
qt_add_resources(ondalis_qt_layer ondalis_icon PREFIX / BASE resources FILES resources/Ondalis.ico)

add_executable(Ondalis Ondalis.cpp main.cpp)
target_compile_definitions(Ondalis PRIVATE ONDALIS_WEB_HOST="${ONDALIS_WEB_HOST}")
target_link_libraries(Ondalis PRIVATE ondalis_qt_layer ondalis_portable vaskel_wav)

# The library is found beside the program in the build and one folder over once installed.
file(RELATIVE_PATH ondalis_lib_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(Ondalis PROPERTIES
  BUILD_RPATH_USE_ORIGIN ON
  INSTALL_RPATH "$ORIGIN/${ondalis_lib_from_bin}")

# The desktop's icon in the theme's usual sizes, converted from the Windows one at build time.
add_executable(icon_to_png resources/icon_to_png.cpp)
target_link_libraries(icon_to_png PRIVATE Qt6::Gui)
# A tool of the build, not part of the program: the sanitizer builds would otherwise stop on
# reports from inside Qt's own thread pool while it scales the icon.
target_compile_options(icon_to_png PRIVATE -fno-sanitize=all)
target_link_options(icon_to_png PRIVATE -fno-sanitize=all)
set(ondalis_icon_pngs)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/ondalis.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND icon_to_png ${CMAKE_CURRENT_SOURCE_DIR}/resources/Ondalis.ico ${png} ${size}
    DEPENDS icon_to_png resources/Ondalis.ico
    COMMENT "Converting the program icon to a ${size} x ${size} PNG")
  list(APPEND ondalis_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(ondalis_icon_png ALL DEPENDS ${ondalis_icon_pngs})

install(TARGETS Ondalis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/ondalis.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Software centres describe the program from its AppStream metadata, named by its component id.
install(FILES resources/example.ondalis.Ondalis.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(ONDALIS_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # The real form, driven offscreen, with a recording stand-in in place of the tone library. The
  # file name makes the error boxes' title, cut at the first point, the program's own.
  add_executable(qt_window_test tests/qt_window_test.cpp main.cpp)
  target_compile_definitions(qt_window_test PRIVATE ONDALIS_WEB_HOST="${ONDALIS_WEB_HOST}")
  target_link_libraries(qt_window_test PRIVATE ondalis_qt_layer ondalis_portable recording_tone_library Qt6::Test)
  set_target_properties(qt_window_test PROPERTIES AUTOMOC ON OUTPUT_NAME "Ondalis.qt_window_test")
  add_test(NAME qt_window COMMAND qt_window_test)
  set_tests_properties(qt_window PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  # The real program on the test desktop: keyboard, sound recorded from the sink, a screenshot.
  add_test(NAME qt_sound_end_to_end
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt_sound_check.py
                   $<TARGET_FILE:Ondalis> ${CMAKE_CURRENT_BINARY_DIR}/ondalis-linux.png)
  set_tests_properties(qt_sound_end_to_end PROPERTIES LABELS desktop SKIP_RETURN_CODE 77 RUN_SERIAL ON)
  add_test(NAME qt_no_sound_device
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt_no_device_check.py $<TARGET_FILE:Ondalis>)
  set_tests_properties(qt_no_sound_device PROPERTIES LABELS desktop SKIP_RETURN_CODE 77 RUN_SERIAL ON)

  # An installed copy in a scratch prefix: files in their places, a valid desktop entry, and the
  # program starts from there.
  add_test(NAME qt_install
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt_install_check.py
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR}
                   ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_DATADIR})
endif()
