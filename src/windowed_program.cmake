# The windowed program's layers, included by src/CMakeLists.txt: frames, the window, its native
# backends and start-up, then the program itself.
find_package(SDL2 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
find_package(Threads REQUIRED)

add_layer(engine-cycle-frames frames
  SEES common
  SOURCES
    frames/frame_decoder.cpp
    frames/frame_loader.cpp
  LINKS PkgConfig::TURBOJPEG Threads::Threads)

# The JPEG bytes of the 24 frames, built into the program: a library of their own, so that a
# test program can carry other bytes.
set(frame_files)
foreach(i RANGE 0 23)
  string(LENGTH "${i}" digits)
  if(digits EQUAL 1)
    set(i "0${i}")
  endif()
  list(APPEND frame_files "${PROJECT_SOURCE_DIR}/assets/frames/frame${i}.jpg")
endforeach()
set(frames_source "${CMAKE_CURRENT_BINARY_DIR}/embedded_frames.cpp")
add_custom_command(
  OUTPUT "${frames_source}"
  COMMAND embed-files "${frames_source}" frames embedded_frames ${frame_files}
  DEPENDS embed-files ${frame_files}
  COMMENT "Building the frames into the program")
add_library(engine-cycle-embedded-frames STATIC "${frames_source}")

set(icon_file "${PROJECT_SOURCE_DIR}/assets/icons/engine-cycle-48.bmp")
set(icon_source "${CMAKE_CURRENT_BINARY_DIR}/embedded_icon.cpp")
add_custom_command(
  OUTPUT "${icon_source}"
  COMMAND embed-files "${icon_source}" display embedded_icon "${icon_file}"
  DEPENDS embed-files "${icon_file}"
  COMMENT "Building the window icon into the program")

add_layer(engine-cycle-display display
  SEES common player input frames
  SOURCES
    display/player_window.cpp
    display/frame_schedule.cpp
    display/window_surface.cpp
    display/surface_frames.cpp
    display/sdl_backend.cpp
    display/picture_painting.cpp
    display/event_translation.cpp
    display/video_driver.cpp
    display/window_icon.cpp
    "${icon_source}"
  LINKS engine-cycle-frames engine-cycle-input engine-cycle-player SDL2::SDL2)

# Native backends, one folder each: the layers app/ links, and the names that tell
# app/backend_choice.cpp which of them this build has.
set(native_backends)
set(native_backend_names)
option(ENGINE_CYCLE_NATIVE_BACKENDS
       "Build the native window backends (off: the plain SDL backend everywhere, to compare them)" ON)
# What the backends of POSIX systems share: sleeping on a window system's connection.
if(ENGINE_CYCLE_NATIVE_BACKENDS AND NOT WIN32)
  add_layer(engine-cycle-display-posix display/posix
    SEES common
    SOURCES display/posix/connection_wait.cpp
    LINKS engine-cycle-common)
endif()
find_package(X11)
if(ENGINE_CYCLE_NATIVE_BACKENDS AND X11_FOUND AND NOT WIN32)
  # Frames kept in the X server through Xlib, runs of them timed by the server (the SYNC
  # extension, from libXext; one request through XCB).
  if(NOT X11_Xext_FOUND OR NOT X11_X11_xcb_FOUND OR NOT X11_xcb_FOUND)
    message(FATAL_ERROR "The X11 window needs libXext, libxcb and libX11-xcb (see RUN_PACKAGES in the Makefile)")
  endif()
  add_layer(engine-cycle-display-x11 display/x11
    SEES common player frames display display/posix
    SOURCES
      display/x11/x11_backend.cpp
      display/x11/error_report.cpp
      display/x11/flood_cut.cpp
      display/x11/server_frames.cpp
      display/x11/server_frame_timer.cpp
    LINKS engine-cycle-display engine-cycle-display-posix X11::X11 X11::Xext X11::X11_xcb X11::xcb)
  list(APPEND native_backends engine-cycle-display-x11)
  list(APPEND native_backend_names ENGINE_CYCLE_BACKEND_X11)
endif()
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client xkbcommon)
endif()
if(ENGINE_CYCLE_NATIVE_BACKENDS AND WAYLAND_CLIENT_FOUND AND NOT WIN32)
  # Frames kept in shared memory the compositor reads, on a surface of the program's own inside
  # SDL's window; no GPU library anywhere.
  add_layer(engine-cycle-display-wayland display/wayland
    SEES common player frames display display/posix
    SOURCES
      display/wayland/wayland_backend.cpp
      display/wayland/compositor_link.cpp
      display/wayland/shm_frames.cpp
      display/wayland/shared_memory.cpp
      display/wayland/keymap_guard.cpp
    LINKS engine-cycle-display engine-cycle-display-posix PkgConfig::WAYLAND_CLIENT ${CMAKE_DL_LIBS})
  # The guard is reached by no call of the program's own: only SDL's calls find it, so the
  # linker must keep it.
  target_link_options(engine-cycle-display-wayland INTERFACE
                      "LINKER:--undefined=xkb_state_update_mask")
  list(APPEND native_backends engine-cycle-display-wayland)
  list(APPEND native_backend_names ENGINE_CYCLE_BACKEND_WAYLAND)
endif()

add_layer(engine-cycle-app app
  SEES common player input frames display display/x11 display/wayland
  SOURCES
    app/command_line.cpp
    app/process_setup.cpp
    app/backend_choice.cpp
  LINKS engine-cycle-display)
# Where failures are reported: a Windows program has no console to write them to.
if(WIN32)
  target_sources(engine-cycle-app PRIVATE app/failure_report_windows.cpp)
else()
  target_sources(engine-cycle-app PRIVATE app/failure_report.cpp)
endif()
target_link_libraries(engine-cycle-app PUBLIC ${native_backends})
set_source_files_properties(app/backend_choice.cpp PROPERTIES
  COMPILE_DEFINITIONS "${native_backend_names}")
# --version prints the project's version as CMake knows it.
set_source_files_properties(app/command_line.cpp PROPERTIES
  COMPILE_DEFINITIONS ENGINE_CYCLE_VERSION="${PROJECT_VERSION}")
# Tests and benchmarks see the whole program from src/.
target_include_directories(engine-cycle-app INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(engine-cycle app/main.cpp)
target_include_directories(engine-cycle PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/include-roots/app")
target_link_libraries(engine-cycle PRIVATE engine-cycle-app engine-cycle-embedded-frames)
if(TARGET SDL2::SDL2main)
  target_link_libraries(engine-cycle PRIVATE SDL2::SDL2main)
endif()
set_target_properties(engine-cycle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
