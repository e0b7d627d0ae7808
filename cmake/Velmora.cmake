# Build conventions shared by every target of the suite.

# The fuzz build instruments every target for coverage and under the sanitizers, so that the
# fuzzers see the branches of the shared layer (terminal escaping, UTF-8, the command-line
# layer) as well as the tool's own and the sanitizers check them all; a fuzz target adds
# libFuzzer's main when it links.
if(VELMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Hardened as Debian builds its own packages (dpkg-buildflags with hardening=+all): the stack
# protector, libc's checked calls where the compiler optimises, relocations made read-only
# after immediate binding; the compiler makes the programs position independent. The checked
# calls at level 3, where the compiler also follows sizes known only at run time: at level 2
# run's reads and getcwd stay unchecked. Also stack clash protection. Not in the instrumented
# builds, whose runtimes do their own checking.
option(VELMORA_HARDEN "Build with the stack protector, _FORTIFY_SOURCE and full RELRO" ON)
if(VELMORA_HARDEN AND NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  add_link_options(-Wl,-z,relro,-z,now)
endif()
# No build folder in a program: __FILE__ names a source by its path inside the tree, and the
# debug information (which the build id hashes, so also a stripped program) names the build
# folder ".", so two builds in two folders give the same bytes.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# The installed programs live in a folder of their own; only the front command `velmora` is on
# the PATH, and it finds them at this path relative to its own folder.
set(VELMORA_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/velmora)
# The collection's one web address and one e-mail address: the About boxes show them, the
# package names them as its homepage and maintainer, the metainfo and the copyright file too.
set(VELMORA_DEVELOPERS "The Velmora collection developers")
set(VELMORA_HOMEPAGE "https://velmora.org/")
set(VELMORA_CONTACT "developers@velmora.org")
# A dialog program's application id is this prefix and the tool's name: the name of its
# .desktop file, its icon and its AppStream metainfo, and Qt's desktop file name.
set(VELMORA_APPLICATION_ID_PREFIX "org.velmora.")

# Warnings for our own code; third-party headers come in as system headers.
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
endfunction()

# A Qt-free logic library: velmora_library(name SOURCES ... [DEPS ...])
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  velmora_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest:
# velmora_test(name SOURCES ... [DEPS ...] [QT [SCALES factor...]]) -- QT tests run on the
# offscreen platform; with SCALES once per factor (QT_SCALE_FACTOR), as name.x<factor>.<test>.
# Without BUILD_TESTING nothing is built.
function(velmora_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS;SCALES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    # The dialog layer's test main (offscreen platform, one QApplication) and its helpers.
    target_link_libraries(${name} PRIVATE velmora_ui_testing)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  velmora_warnings(${name})
  set(environment "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_QT)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  # The list passes through three levels of list expansion in GoogleTest's discovery (CMake
  # 3.25); unescaped, each entry after the first became a property name of its own and the
  # tests ran without it.
  string(REPEAT "\\" 7 escape)
  if(NOT ARG_SCALES)
    string(REPLACE ";" "${escape};" environment "${environment}")
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
  endif()
  foreach(scale IN LISTS ARG_SCALES)
    set(scaled ${environment} "QT_SCALE_FACTOR=${scale}")
    string(REPLACE ";" "${escape};" scaled "${scaled}")
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}.x${scale}."
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${scaled}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# Compiles every file of `folder` into `target` as Qt resources under ":/<prefix>/".
function(velmora_picture_resources target prefix folder)
  file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${folder}/*)
  if(NOT files)
    message(FATAL_ERROR "${folder} holds no resources")
  endif()
  qt_add_resources(${target} "${target}_${prefix}_resources" PREFIX "/${prefix}" BASE ${folder}
                   FILES ${files})
endfunction()

# The resources of a dialog program: resources/<tool>/ (templates *.dlg, strings, icon.svg and
# pictures) under ":/<tool>/". A tool without its icon stops the build.
function(velmora_tool_resources target tool)
  set(folder ${PROJECT_SOURCE_DIR}/resources/${tool})
  if(NOT EXISTS ${folder}/icon.svg)
    message(FATAL_ERROR "resources/${tool}/icon.svg is missing: every dialog program needs its icon")
  endif()
  velmora_picture_resources(${target} ${tool} ${folder})
endfunction()

# A tool's program, without Qt: velmora_tool_program(tool [SOURCES ...] [DEPS ...] [DIALOG]).
# Builds the executable `tool`, whose main runs the tool's command line: without SOURCES the
# main written from cmake/tool_main.cpp.in, which hands `tool`::ProgramTool() (declared in
# "tool/command_line.h") to the skeleton. With DIALOG (and Qt) the tool has a dialog part,
# `tool`-dialog beside it (velmora_dialog_program), which main starts through
# VELMORA_DIALOG_PART, its file name ("" for none). A test reads the program's needed
# libraries: no Qt among them.
function(velmora_tool_program tool)
  cmake_parse_arguments(ARG "DIALOG" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(TOOL ${tool})
    set(ARG_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/${tool}_main.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/tool_main.cpp.in ${ARG_SOURCES} @ONLY)
  endif()
  add_executable(${tool} ${ARG_SOURCES})
  target_link_libraries(${tool} PRIVATE ${ARG_DEPS})
  velmora_warnings(${tool})
  set(part "")
  if(ARG_DIALOG AND VELMORA_WITH_QT)
    set(part "${tool}-dialog")
  endif()
  target_compile_definitions(${tool} PRIVATE VELMORA_DIALOG_PART="${part}")
  if(BUILD_TESTING)
    add_test(NAME ${tool}.command_line_links_no_qt
             COMMAND sh ${PROJECT_SOURCE_DIR}/common/testing/links_no_qt_test.sh
                     $<TARGET_FILE:${tool}>)
    set_tests_properties(${tool}.command_line_links_no_qt PROPERTIES TIMEOUT 60)
  endif()
endfunction()

# A tool's dialog part: velmora_dialog_program(tool SOURCES ... [DEPS ...] [RESOURCES folder]).
# Builds the executable `tool`-dialog on the dialog layer, beside the program `tool`
# (velmora_tool_program ... DIALOG), which starts it for the dialog, with the resources of
# resources/<tool>/ (or of `folder`) compiled in under ":/<tool>/"; and tests, through the
# program, that it starts, builds its dialogs and ends (--grab into the build folder), that it
# names the command line where no display can be opened, and that the part does link Qt (so
# the program's test is no check that cannot fail). Without a program `tool`, the dialog part
# is built as `tool` itself, a program of the dialog alone.
function(velmora_dialog_program tool)
  cmake_parse_arguments(ARG "" "RESOURCES" "SOURCES;DEPS" ${ARGN})
  # A program of the dialog layer alone (its demonstration) is its dialog part itself.
  set(part ${tool})
  if(TARGET ${tool})
    set(part ${tool}-dialog)
  endif()
  add_executable(${part} ${ARG_SOURCES})
  target_link_libraries(${part} PRIVATE ${ARG_DEPS} velmora_ui)
  velmora_warnings(${part})
  if(NOT part STREQUAL tool)
    # Whatever builds the program builds the part it starts.
    add_dependencies(${tool} ${part})
  endif()
  if(ARG_RESOURCES)
    if(NOT EXISTS ${ARG_RESOURCES}/icon.svg)
      message(FATAL_ERROR "${ARG_RESOURCES}/icon.svg is missing: every dialog program needs its icon")
    endif()
    velmora_picture_resources(${part} ${tool} ${ARG_RESOURCES})
  else()
    velmora_tool_resources(${part} ${tool})
  endif()
  # Tells scripts/screenshots that this program takes --grab.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${tool}.dialog-program "${tool}\n")
  add_test(NAME ${tool}.starts_and_grabs_its_dialogs
           COMMAND ${tool} --grab ${CMAKE_CURRENT_BINARY_DIR}/grab)
  set_tests_properties(${tool}.starts_and_grabs_its_dialogs PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
  set(qt_program "")
  if(part STREQUAL tool)
    set(qt_program --qt-program)
  endif()
  add_test(NAME ${tool}.without_display_names_the_command_line
           COMMAND sh ${PROJECT_SOURCE_DIR}/common/ui/testing/without_display_test.sh
                   $<TARGET_FILE:${tool}> ${tool} ${qt_program})
  set_tests_properties(${tool}.without_display_names_the_command_line PROPERTIES TIMEOUT 60)
  add_test(NAME ${tool}.dialog_part_links_qt
           COMMAND sh ${PROJECT_SOURCE_DIR}/common/testing/links_no_qt_test.sh --expect-qt
                   $<TARGET_FILE:${part}>)
  set_tests_properties(${tool}.dialog_part_links_qt PROPERTIES TIMEOUT 60)
endfunction()

# A tool's dialogs as a library that its program and its dialog tests share:
# velmora_dialog_library(tool SOURCES ... DEPS ...) makes the target <tool>_dialogs. The numbers
# that the templates of resources/<tool>/ name (InputEdit=1000) come to its code as
# <tool>::ids::kInputEdit from "<tool>/<tool>_ids.h", written at build time.
function(velmora_dialog_library tool)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(GLOB scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/${tool}/*.dlg)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(ids ${generated}/${tool}/${tool}_ids.h)
  add_custom_command(OUTPUT ${ids}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/${tool}
    COMMAND velmora_dialog_ids ${tool} ${ids} ${scripts}
    DEPENDS velmora_dialog_ids ${scripts}
    COMMENT "Writing the numbers that ${tool}'s templates name"
    VERBATIM)
  add_library(${tool}_dialogs STATIC ${ARG_SOURCES} ${ids})
  target_include_directories(${tool}_dialogs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${generated})
  target_link_libraries(${tool}_dialogs PUBLIC ${ARG_DEPS} velmora_ui)
  velmora_warnings(${tool}_dialogs)
endfunction()

# Offscreen tests of a tool's dialogs, with the tool's templates and pictures compiled in:
# velmora_dialog_test(tool SOURCES ... [DEPS ...]) makes <tool>_dialog_tests.
function(velmora_dialog_test tool)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  velmora_test(${tool}_dialog_tests QT SOURCES ${ARG_SOURCES} DEPS ${tool}_dialogs ${ARG_DEPS})
  velmora_tool_resources(${tool}_dialog_tests ${tool})
endfunction()
