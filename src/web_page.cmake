# The program as a web page, built with Emscripten; included by src/CMakeLists.txt instead of
# the windowed program. No SDL: the page draws on a canvas and hears the browser's events.
# TurboJPEG comes built for WebAssembly from ENGINE_CYCLE_WEB_PREFIX (packaging/web/build-libraries).
set(ENGINE_CYCLE_WEB_PREFIX "" CACHE PATH "Where TurboJPEG built for WebAssembly is installed")
set(WEB_TURBOJPEG_INCLUDE "${ENGINE_CYCLE_WEB_PREFIX}/include")
set(WEB_TURBOJPEG_LIBRARY "${ENGINE_CYCLE_WEB_PREFIX}/lib/libturbojpeg.a")
if(NOT ENGINE_CYCLE_WEB_PREFIX OR NOT EXISTS "${WEB_TURBOJPEG_INCLUDE}/turbojpeg.h" OR
   NOT EXISTS "${WEB_TURBOJPEG_LIBRARY}")
  message(FATAL_ERROR "No TurboJPEG for WebAssembly in ENGINE_CYCLE_WEB_PREFIX (\"${ENGINE_CYCLE_WEB_PREFIX}\"): run packaging/web/build-libraries")
endif()
add_library(web-turbojpeg STATIC IMPORTED)
set_target_properties(web-turbojpeg PROPERTIES IMPORTED_LOCATION "${WEB_TURBOJPEG_LIBRARY}")
target_include_directories(web-turbojpeg SYSTEM INTERFACE "${WEB_TURBOJPEG_INCLUDE}")

# Exceptions carry failures to the page, as WebAssembly's own exceptions: smaller and faster
# than the JavaScript ones.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# A page has no threads: frames decode on the page's thread, one per step, so the frame loader
# that decodes ahead on a thread of its own is not built.
add_layer(engine-cycle-frames frames
  SEES common
  SOURCES frames/frame_decoder.cpp
  LINKS web-turbojpeg
  UNCHECKED frames/frame_loader.h)

add_embedded_frames()

add_layer(engine-cycle-display-web display/web
  SEES common player input frames display
  SOURCES ${web_page_portable_sources} display/web/canvas_window.cpp
  LINKS engine-cycle-frames engine-cycle-input engine-cycle-player)

# The page's title is the window's caption, read from the header that holds it.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/display/caption.h" caption_header)
if(NOT caption_header MATCHES "kCaption =[ \n]*\"([^\"]*)\"")
  message(FATAL_ERROR "display/caption.h holds no kCaption")
endif()
set(CAPTION "${CMAKE_MATCH_1}")
set(page_dir "${CMAKE_CURRENT_SOURCE_DIR}/display/web/page")
set(page_script "${page_dir}/page.js")
set(page_library "${page_dir}/page_library.js")
# The page served with the program's script and WebAssembly beside it, and the shell of the one
# file that carries them inside.
set(SCRIPT "<script src=\"engine-cycle.js\" onerror=\"document.getElementById('failure').textContent = 'The engine cycle cannot play: its script engine-cycle.js did not load.'; document.getElementById('failure').hidden = false;\"></script>")
set(ICON "engine-cycle.png")
configure_file("${PROJECT_SOURCE_DIR}/assets/icons/engine-cycle-32.png" "${PROJECT_BINARY_DIR}/engine-cycle.png" COPYONLY)
configure_file("${page_dir}/shell.html" "${PROJECT_BINARY_DIR}/index.html" @ONLY)
set(SCRIPT "{{{ SCRIPT }}}")
# One file carries nothing beside it: no icon, and the browser asks for none.
set(ICON "data:,")
configure_file("${page_dir}/shell.html" "${CMAKE_CURRENT_BINARY_DIR}/single_file_shell.html" @ONLY)

set(page_link_options
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=16MB
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sINCOMING_MODULE_JS_API=onRuntimeInitialized,onAbort
  --no-entry
  "SHELL:--pre-js ${page_script}"
  "SHELL:--js-library ${page_library}")
add_executable(engine-cycle display/web/page_main.cpp)
add_executable(engine-cycle-single-file display/web/page_main.cpp)
foreach(page engine-cycle engine-cycle-single-file)
  target_include_directories(${page} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/include-roots/display/web")
  target_link_libraries(${page} PRIVATE engine-cycle-display-web engine-cycle-embedded-frames)
  target_link_options(${page} PRIVATE ${page_link_options})
  set_target_properties(${page} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    LINK_DEPENDS "${page_script};${page_library};${page_dir}/shell.html")
endforeach()
set_target_properties(engine-cycle PROPERTIES SUFFIX ".js")
# Linked in a folder of its own, as the link leaves files named like the served page's.
set_target_properties(engine-cycle-single-file PROPERTIES OUTPUT_NAME engine-cycle SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/single-file")
add_custom_command(TARGET engine-cycle-single-file POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:engine-cycle-single-file>" "${PROJECT_BINARY_DIR}/engine-cycle.html")
target_link_options(engine-cycle-single-file PRIVATE -sSINGLE_FILE=1
  "SHELL:--shell-file ${CMAKE_CURRENT_BINARY_DIR}/single_file_shell.html")
