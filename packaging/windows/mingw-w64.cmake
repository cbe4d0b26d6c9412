# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix compilers carry the
# thread support std::thread and std::async need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# Windows builds of SDL2 and libjpeg-turbo, made by packaging/windows/build-libraries; the
# libraries are looked for there and in the compiler's own sysroot only, never on the host.
set(ENGINE_CYCLE_WINDOWS_PREFIX "" CACHE PATH "Where the Windows builds of the libraries are")
# CMake's own compiler checks read this file again, and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ENGINE_CYCLE_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${ENGINE_CYCLE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config finds only those Windows builds, never the host's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${ENGINE_CYCLE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# One self-contained program: libstdc++, libgcc and winpthread linked in, no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
