# The game's layers as libraries, for the game's build (CMakeLists.txt) and the fuzz build
# (fuzz/CMakeLists.txt), which includes this file with flags of its own: a source added or moved
# in src/ is picked up by both, with the same per-file options.
#
# Before the include: ZANDRELLE_LIBRARY_PREFIX names the libraries (zandrelle_ when unset);
# ZANDRELLE_PLATFORM_ONLY, when true, stops after the platform's parts (a second copy of them with
# other flags). The libraries made are listed in ZANDRELLE_LIBRARIES, and every file of src/ they
# hold in ZANDRELLE_LAYERED_FILES with its layer in ZANDRELLE_LAYER_TABLE.
get_filename_component(ZANDRELLE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(NOT DEFINED ZANDRELLE_LIBRARY_PREFIX)
  set(ZANDRELLE_LIBRARY_PREFIX zandrelle_)
endif()
set(lib ${ZANDRELLE_LIBRARY_PREFIX})

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_mixer SDL2_ttf)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)  # sending replays to a score board
find_package(nlohmann_json REQUIRED)                       # reading the board's answers
find_package(ZLIB REQUIRED)  # CRC-32 of replays

# The game's layers, lowest first. Each is one library that links only the layers below it and
# sees only their headers and its own (through a folder of links to them in the build tree), so an
# include or a call that goes up a layer fails the build. Every file of src/ lies in exactly one
# layer; CMakeLists.txt writes the table to layers.txt for the test that checks the includes
# (tests/layers).
set(ZANDRELLE_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layers)
set(ZANDRELLE_LAYER_TABLE "")
set(ZANDRELLE_LAYERED_FILES "")
set(ZANDRELLE_LIBRARIES "")
# zandrelle_library(NAME FOLDER [BELOW <libraries>]): the library ${lib}NAME, made of the files
# of src/FOLDER (not of the folders inside it), linking ${lib}X for each X below it. The layer
# it belongs to is FOLDER's first part: a layer may be split into parts, a library each.
function(zandrelle_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 LIBRARY "" "" "BELOW")
  set(target ${ZANDRELLE_LIBRARY_PREFIX}${name})
  set(views ${ZANDRELLE_LAYER_VIEWS}/${target})
  set(sources "")
  set(table "${ZANDRELLE_LAYER_TABLE}")
  set(layered "${ZANDRELLE_LAYERED_FILES}")
  string(REGEX REPLACE "/.*" "" layer ${folder})
  file(GLOB matched CONFIGURE_DEPENDS RELATIVE ${ZANDRELLE_ROOT}/src
    ${ZANDRELLE_ROOT}/src/${folder}/*.h ${ZANDRELLE_ROOT}/src/${folder}/*.cpp)
  if(NOT matched)
    message(FATAL_ERROR "library ${name}: the folder src/${folder} holds no source")
  endif()
  file(REMOVE_RECURSE ${views})
  foreach(file ${matched})
    list(APPEND layered ${file})
    string(APPEND table "${layer} ${file}\n")
    if(file MATCHES "\\.h$")
      get_filename_component(view ${views}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${view})
      file(CREATE_LINK ${ZANDRELLE_ROOT}/src/${file} ${views}/${file} SYMBOLIC)
    else()
      list(APPEND sources ${ZANDRELLE_ROOT}/src/${file})
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${views})
  foreach(below ${LIBRARY_BELOW})
    target_link_libraries(${target} PUBLIC ${ZANDRELLE_LIBRARY_PREFIX}${below})
  endforeach()
  set(ZANDRELLE_LAYER_TABLE "${table}" PARENT_SCOPE)
  set(ZANDRELLE_LAYERED_FILES "${layered}" PARENT_SCOPE)
  set(ZANDRELLE_LIBRARIES ${ZANDRELLE_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()
# zandrelle_layer(NAME [BELOW <layers>]): a layer of one library, ${lib}NAME, made of src/NAME.
macro(zandrelle_layer name)
  zandrelle_library(${name} ${name} ${ARGN})
endmacro()

# The platform: the only code that sees SDL. A small entry layer (platform.h, what the game calls;
# backend.h, what a backend fills in) over its parts, a folder and a library each. The game sees
# platform.h and the files part (for reading and safely writing files); which of their headers it
# may include, tests/layers checks. The renderer and the files build without SDL. A program
# installs the one backend it runs on: the game the window's (sdl), the runner the headless one,
# the tests the recording one.
# Bytes of files, the safe writer, PNG files, zandrelle.ini.
zandrelle_library(platform_files platform/files)
target_link_libraries(${lib}platform_files PRIVATE PkgConfig::PNG)
# zandrelle.ini holds the player's options and actions, whose types platform.h declares.
target_include_directories(${lib}platform_files PUBLIC ${ZANDRELLE_LAYER_VIEWS}/${lib}platform)
# Sending replays to a score board over libcurl, in a thread of its own, and the player's key for
# it. The board's answers are read as platform.h's BoardStatus.
zandrelle_library(platform_net platform/net BELOW platform_files)
target_include_directories(${lib}platform_net PUBLIC ${ZANDRELLE_LAYER_VIEWS}/${lib}platform)
target_link_libraries(${lib}platform_net PRIVATE PkgConfig::CURL nlohmann_json::nlohmann_json)
# The software renderer. Its eight- and sixteen-pixel row kernels: built for AVX2 and AVX-512,
# used only where the processor has them.
zandrelle_library(platform_render platform/render)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set_source_files_properties(${ZANDRELLE_ROOT}/src/platform/render/blend_kernels_wide.cpp
    PROPERTIES COMPILE_OPTIONS -mavx2)
  set_source_files_properties(${ZANDRELLE_ROOT}/src/platform/render/blend_kernels_avx512.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512bw")
endif()
# Pictures, fonts and sounds decoded from their files.
zandrelle_library(platform_media platform/media BELOW platform_files platform_render)
target_link_libraries(${lib}platform_media PUBLIC PkgConfig::SDL2)
target_compile_definitions(${lib}platform_media PRIVATE
  ZANDRELLE_DEFAULT_FONT="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
# The entry layer: the operations of platform.h, forwarded to the backend installed.
zandrelle_library(platform platform BELOW platform_files)
target_link_libraries(${lib}platform PRIVATE ${lib}platform_media ${lib}platform_net
  ${lib}platform_render)
# The backends.
zandrelle_library(platform_sdl platform/sdl BELOW platform platform_media platform_render)
zandrelle_library(platform_headless platform/headless
  BELOW platform platform_media platform_render)
zandrelle_library(platform_recording platform/recording
  BELOW platform platform_media platform_render)
if(ZANDRELLE_PLATFORM_ONLY)
  return()
endif()

# The files the game keeps (save.dat), the live settings, numbers from digit pictures.
zandrelle_layer(records BELOW platform)
# Start-up, the main loop, scenes, the sound bank, load failures, the sprite sheets.
zandrelle_layer(frame BELOW records)
# frame/version.h: the project's version for the game's code.
configure_file(${ZANDRELLE_ROOT}/src/frame/version.h.in
  ${CMAKE_BINARY_DIR}/generated/frame/version.h @ONLY)
target_include_directories(${lib}frame PUBLIC ${CMAKE_BINARY_DIR}/generated)
# The mover model every moving object of play shares.
zandrelle_layer(movers BELOW frame)
# The angles of play: no fused multiply-add may change a bit of them, whatever the target.
set_source_files_properties(${ZANDRELLE_ROOT}/src/movers/play_math.cpp
  PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
zandrelle_layer(effects BELOW movers)
zandrelle_layer(enemies BELOW effects)
zandrelle_layer(player BELOW enemies)
# The field of play and the collision pass between its objects.
zandrelle_layer(rules BELOW player)
# The ranking, name entry and configuration screens.
zandrelle_layer(menus BELOW rules)
# The game object, its resources, the logo, title, play and the screens that end a game.
zandrelle_layer(shell BELOW menus)
# Replays: the file format, the folder, recording, playing and verifying, seeking and the
# look-ahead, the replays screen; attached to the game through frame/replay_hooks.h.
zandrelle_layer(replays BELOW shell)
target_link_libraries(${lib}replays PRIVATE ZLIB::ZLIB)

# The whole game, for the programs, tests and benchmarks.
add_library(${lib}game INTERFACE)
target_link_libraries(${lib}game INTERFACE ${lib}replays)
