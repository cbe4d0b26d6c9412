# The windowed program's layers, included by src/CMakeLists.txt: frames, the window, its native
# backends and start-up, then the program itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
find_package(Threads REQUIRED)

add_layer(engine-cycle-frames frames
  SEES common
  SOURCES
    frames/frame_decoder.cpp
    frames/frame_set_decoder.cpp
    frames/frame_loader.cpp
  LINKS PkgConfig::TURBOJPEG Threads::Threads)

add_embedded_frames()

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
    display/input_translation.cpp
    display/picture_painting.cpp
    display/window_icon.cpp
    "${icon_source}"
  LINKS engine-cycle-frames engine-cycle-input engine-cycle-player)

# The window systems, one folder and one block each, in the order the program tries them. A
# block builds its layer and registers it: the name SDL_VIDEODRIVER may give, the variable that
# names its display in a session ("" where there is always one), the layer, its folder, the
# header that declares its open_window() and that function.
set(window_system_layers)
set(window_system_folders)
set(window_system_includes "")
set(window_system_entries "")
function(register_window_system name variable layer folder header open)
  set(window_system_layers ${window_system_layers} ${layer} PARENT_SCOPE)
  set(window_system_folders ${window_system_folders} ${folder} PARENT_SCOPE)
  set(window_system_includes "${window_system_includes}#include \"${header}\"\n" PARENT_SCOPE)
  set(window_system_entries "${window_system_entries}    {\"${name}\", \"${variable}\", &${open}},\n" PARENT_SCOPE)
  # For the structure tests, which hold every backend folder to this registry.
  set_property(GLOBAL APPEND PROPERTY ENGINE_CYCLE_WINDOW_SYSTEM_FOLDERS ${folder})
endfunction()

# What the window systems of POSIX systems share: sleeping on a connection.
if(NOT WIN32)
  add_layer(engine-cycle-display-posix display/posix
    SEES common
    SOURCES display/posix/connection_wait.cpp
    LINKS engine-cycle-common)
endif()

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(WAYLAND IMPORTED_TARGET wayland-client wayland-cursor xkbcommon libdecor-0)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner)
endif()
if(NOT WIN32 AND WAYLAND_FOUND)
  if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
    message(FATAL_ERROR "The Wayland window needs wayland-protocols and wayland-scanner (see RUN_PACKAGES in the Makefile)")
  endif()
  # The desktop shell's protocols, as C glue that wayland-scanner writes from their descriptions.
  enable_language(C)
  set(protocol_dir "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(protocol_sources)
  foreach(protocol stable/xdg-shell/xdg-shell.xml
                   unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
    get_filename_component(name "${protocol}" NAME_WE)
    set(xml "${WAYLAND_PROTOCOLS_DIR}/${protocol}")
    add_custom_command(
      OUTPUT "${protocol_dir}/${name}-client-protocol.h" "${protocol_dir}/${name}-protocol.c"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${protocol_dir}"
      COMMAND ${WAYLAND_SCANNER} client-header "${xml}" "${protocol_dir}/${name}-client-protocol.h"
      COMMAND ${WAYLAND_SCANNER} private-code "${xml}" "${protocol_dir}/${name}-protocol.c"
      DEPENDS "${xml}")
    list(APPEND protocol_sources "${protocol_dir}/${name}-protocol.c"
                                 "${protocol_dir}/${name}-client-protocol.h")
  endforeach()
  add_library(engine-cycle-wayland-protocols STATIC ${protocol_sources})
  target_include_directories(engine-cycle-wayland-protocols SYSTEM PUBLIC "${protocol_dir}")
  target_link_libraries(engine-cycle-wayland-protocols PUBLIC PkgConfig::WAYLAND)

  # A window of the program's own, its frames in shared memory the compositor reads; no GPU
  # library anywhere.
  add_layer(engine-cycle-display-wayland display/wayland
    SEES common player frames display display/posix
    SOURCES
      display/wayland/wayland_backend.cpp
      display/wayland/display_socket.cpp
      display/wayland/connection.cpp
      display/wayland/toplevel.cpp
      display/wayland/shell_toplevel.cpp
      display/wayland/decorated_toplevel.cpp
      display/wayland/seat_input.cpp
      display/wayland/keyboard.cpp
      display/wayland/shm_frames.cpp
      display/wayland/shared_memory.cpp
    LINKS engine-cycle-display engine-cycle-display-posix engine-cycle-wayland-protocols)
  register_window_system(wayland WAYLAND_DISPLAY engine-cycle-display-wayland display/wayland
                         display/wayland/open_window.h display::wayland::open_window)
endif()

find_package(X11)
if(NOT WIN32 AND X11_FOUND)
  # A window of the program's own on one Xlib connection, its frames kept in the X server.
  pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
  add_layer(engine-cycle-display-x11 display/x11
    SEES common player frames display display/posix
    SOURCES
      display/x11/x11_backend.cpp
      display/x11/window_properties.cpp
      display/x11/event_reading.cpp
      display/x11/error_report.cpp
      display/x11/pixel_format.cpp
      display/x11/client_area.cpp
      display/x11/window_frames.cpp
      display/x11/server_frames.cpp
      display/x11/image_frames.cpp
    LINKS engine-cycle-display engine-cycle-display-posix X11::X11 PkgConfig::XKBCOMMON)
  register_window_system(x11 DISPLAY engine-cycle-display-x11 display/x11
                         display/x11/open_window.h display::x11::open_window)
endif()

# SDL's window, where no window system of the program's own exists (Windows); on Linux only on
# request, to test it on X11.
option(ENGINE_CYCLE_SDL_BACKEND "Build the SDL window on a system with windows of its own" OFF)
if(WIN32 OR ENGINE_CYCLE_SDL_BACKEND)
  find_package(SDL2 REQUIRED CONFIG)
  add_layer(engine-cycle-display-sdl display/sdl
    SEES common player frames display
    SOURCES
      display/sdl/sdl_backend.cpp
      display/sdl/event_reading.cpp
      display/sdl/video_driver.cpp
      display/sdl/window_surface.cpp
      display/sdl/surface_frames.cpp
      display/sdl/surface_painting.cpp
    LINKS engine-cycle-display SDL2::SDL2)
  register_window_system(sdl "" engine-cycle-display-sdl display/sdl
                         display/sdl/open_window.h display::sdl::open_window)
endif()

# The registry app/window_systems.cpp reads: every window system this build has, in order.
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/window_system_list.inc"
  CONTENT "${window_system_includes}\nnamespace app {\n\ninline constexpr WindowSystem kWindowSystems[] = {\n${window_system_entries}};\n\n}  // namespace app\n")

add_layer(engine-cycle-app app
  SEES common player input frames display ${window_system_folders}
  SOURCES
    app/command_line.cpp
    app/answer_route.cpp
    app/process_setup.cpp
    app/window_systems.cpp
  LINKS engine-cycle-display ${window_system_layers})
target_include_directories(engine-cycle-app PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
# Where answers and failures are shown: a Windows program has no console of its own.
if(WIN32)
  target_sources(engine-cycle-app PRIVATE app/answer_output_windows.cpp app/failure_report_windows.cpp)
else()
  target_sources(engine-cycle-app PRIVATE app/answer_output.cpp app/failure_report.cpp)
endif()
# --version prints the project's version as CMake knows it.
set_source_files_properties(app/command_line.cpp PROPERTIES
  COMPILE_DEFINITIONS ENGINE_CYCLE_VERSION="${PROJECT_VERSION}")
# Tests and benchmarks see the whole program from src/.
target_include_directories(engine-cycle-app INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(engine-cycle app/main.cpp)
target_include_directories(engine-cycle PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/include-roots/app")
target_link_libraries(engine-cycle PRIVATE engine-cycle-app engine-cycle-embedded-frames)
set_target_properties(engine-cycle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
