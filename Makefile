# Set-up, build, run and test on a fresh Debian or Ubuntu machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Packages that building and running the program need; `make run` installs only these.
# Every name exists on both Debian and Ubuntu.
RUN_PACKAGES := cmake make g++ pkg-config libturbojpeg0-dev libx11-dev libxkbcommon-dev \
                libwayland-dev libdecor-0-dev wayland-protocols
# What the tests, the benchmarks, the frame encoder and the package checks add.
TEST_PACKAGES := libjpeg-dev googletest libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev \
                 libxext-dev libxss-dev libxres-dev openbox dpkg-dev desktop-file-utils appstream \
                 lintian man-db valgrind git sway grim wtype libwayland-bin xwayland \
                 libdecor-0-plugin-1-cairo
# Installed by `make deps` when missing.
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)
# The build options that `make run` leaves off and `make test` turns on: warnings are errors
# where the project checks itself, not for whoever just builds the program.
TEST_OPTIONS := ENGINE_CYCLE_TESTS ENGINE_CYCLE_BENCH ENGINE_CYCLE_TOOLS ENGINE_CYCLE_WERROR

# Static checks: formatting, cppcheck and clang-tidy (which reads this build's compile commands,
# so not the Windows-only sources).
LINT_PACKAGES := clang-format clang-tidy cppcheck
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')
# Sources only the web build compiles, against Emscripten's headers.
WEB_ONLY_SOURCES := src/display/web/canvas_window.cpp src/display/web/page_main.cpp
# SDL's window is built for Windows (or on request), not in the Linux build clang-tidy reads.
OTHER_SYSTEMS_SOURCES := src/display/sdl/%

# The sanitizer build: AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
# Any report fails the run. The window tests wait longer for a slower program.
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                ENGINE_CYCLE_TEST_SLOWDOWN=4

# The Windows program, cross-compiled with mingw-w64 and tested under Wine (see
# packaging/windows/README.md).
WINDOWS_DIR ?= build-windows
WINDOWS_PACKAGES := cmake make pkg-config libsdl2-dev libturbojpeg0-dev dpkg-dev \
                    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev nasm nsis wine wine64 \
                    xdotool x11-utils
WINE_RUN := $(CURDIR)/packaging/windows/wine-run
WINEPREFIX_DIR := $(CURDIR)/$(WINDOWS_DIR)/wine

# The web page, built with Debian's Emscripten (see the README's Web section): build-web/index.html
# with engine-cycle.js and engine-cycle.wasm beside it, and engine-cycle.html, one file that
# opens from disk. TurboJPEG is built for WebAssembly once, from Debian's source package, into
# $(WEB_DIR)/libraries.
WEB_DIR ?= build-web
WEB_PORT ?= 8631
WEB_PACKAGES := cmake make dpkg-dev emscripten nodejs libturbojpeg0-dev python3
WEB_TEST_PACKAGES := chromium chromium-driver python3-selenium python3-numpy

# A build of everything with clang, whose warnings differ from GCC's.
CLANG_DIR ?= build-clang
CLANG_PACKAGES := clang

.PHONY: all deps deps-run build build-program run test test-sanitize package lint check-seam \
        windows test-windows web serve-web test-web build-clang clean

all: build

deps:
	tools/setup/install-packages $(PACKAGES)

deps-run:
	tools/setup/install-packages $(RUN_PACKAGES)

# The program alone. A new build tree is configured without the tests; an existing one is kept.
build-program: deps-run
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  $(foreach option,$(TEST_OPTIONS),-D$(option)=OFF)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target engine-cycle

# Everything: the program, the tests, the benchmarks and the frame encoder.
build: deps
	@(for option in $(TEST_OPTIONS); do grep -qsx "$$option:BOOL=ON" $(BUILD_DIR)/CMakeCache.txt || exit 1; done) || \
	  cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(foreach option,$(TEST_OPTIONS),-D$(option)=ON)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build-program
	$(BUILD_DIR)/engine-cycle

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Unit and property tests, then a smoke run of the window tests, all built with sanitizers.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_CYCLE_BENCH=OFF -DENGINE_CYCLE_WERROR=ON \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target engine-cycle core-tests app-tests display-tests core-fuzz-tests window-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/unit/core-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/unit/app-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/unit/display-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/fuzz/core-fuzz-tests
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -L window-smoke

# The Debian package, built hardened and reproducibly by packaging/build-deb:
# $(PACKAGE_DIR)/engine-cycle_<version>_<arch>.deb, from a build tree of its own.
PACKAGE_DIR ?= build-package
package: deps
	packaging/build-deb $(PACKAGE_DIR)/build $(PACKAGE_DIR)

lint: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(LINT_PACKAGES)"
	clang-format --dry-run --Werror $(CXX_SOURCES)
	cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --inline-suppr --quiet -I src src
	clang-tidy -p $(BUILD_DIR) --quiet --extra-arg=-Wno-unknown-warning-option \
	  $(filter-out %_windows.cpp $(WEB_ONLY_SOURCES) $(OTHER_SYSTEMS_SOURCES),$(shell git ls-files 'src/*.cpp'))

# The player and input code must build and pass its tests with no window system anywhere in
# sight; each layer of it compiles against only the layers below it (src/CMakeLists.txt).
check-seam: deps
	cmake -S . -B build-core -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DENGINE_CYCLE_DISPLAY=OFF -DENGINE_CYCLE_BENCH=OFF -DENGINE_CYCLE_WERROR=ON
	cmake --build build-core -j $(JOBS)
	ctest --test-dir build-core --output-on-failure

# build-windows/engine-cycle.exe, the installer engine-cycle-<version>-win64.exe and the
# portable engine-cycle-<version>-win64.zip. SDL2 and libjpeg-turbo are built once, from
# Debian's source packages, into $(WINDOWS_DIR)/libraries.
windows:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"
	JOBS=$(JOBS) packaging/windows/build-libraries $(WINDOWS_DIR)
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release -DENGINE_CYCLE_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/packaging/windows/mingw-w64.cmake \
	  -DENGINE_CYCLE_WINDOWS_PREFIX=$(CURDIR)/$(WINDOWS_DIR)/libraries \
	  -DCMAKE_CROSSCOMPILING_EMULATOR="$(WINE_RUN);$(WINEPREFIX_DIR)" \
	  -DENGINE_CYCLE_BENCH=OFF -DENGINE_CYCLE_TOOLS=OFF -DBUILD_TESTING=OFF
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	cd $(WINDOWS_DIR) && cpack

# Under Wine: the core tests built for Windows, then on a private Xvfb with a window manager
# (as every Windows desktop has one) the window tests of the Linux build against
# engine-cycle.exe, its message boxes, Wine's own keeping of a button, and the installer's
# silent install and uninstall. The tests' Wine session ends before the window tests start
# theirs, which needs the display.
test-windows: windows build
	cmake -S . -B $(WINDOWS_DIR) -DBUILD_TESTING=ON -DENGINE_CYCLE_GTEST_SOURCE=/usr/src/googletest
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target core-tests app-tests sdl-display-tests core-fuzz-tests \
	  frames-test message-box-text button-state
	@# One Wine server for the whole run, started once the build is done: a test that starts as
	@# an idle server ends would fail, and the retries cover a client that meets one all the same.
	WINEPREFIX=$(WINEPREFIX_DIR) wineserver --persistent=15
	cd $(WINDOWS_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:3
	WINEPREFIX=$(WINEPREFIX_DIR) wineserver --wait
	@# Windows merges the pointer movements queued between two reads of the queue: the scrub test
	@# expects a step for each movement delivered. The test of a click resuming a run fails about
	@# half its runs under Wine (a click and a movement made while the program is held can reach
	@# it in different rounds) and is left out.
	ENGINE_CYCLE_TEST_WM=openbox ENGINE_CYCLE_TEST_SLOWDOWN=2 ENGINE_CYCLE_TEST_MERGES_MOVES=1 \
	  ENGINE_CYCLE_TEST_COMMAND="$(WINE_RUN) $(WINEPREFIX_DIR) $(CURDIR)/$(WINDOWS_DIR)/engine-cycle.exe" \
	  $(BUILD_DIR)/tests/window/window-tests \
	  --gtest_filter='StartUp.*:Keys*:Pace.*:ScrubMode.StepsOncePerMovement*:Ending*'
	tests/windows/message_box_test.sh $(WINE_RUN) $(WINEPREFIX_DIR) $(WINDOWS_DIR)/engine-cycle.exe \
	  $(WINDOWS_DIR)/tests/windows/message-box-text.exe \
	  $$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")/\1/p' $(WINDOWS_DIR)/CPackConfig.cmake)
	tests/windows/held_button_test.sh $(WINE_RUN) $(WINEPREFIX_DIR) $(WINDOWS_DIR)/engine-cycle.exe \
	  $(WINDOWS_DIR)/tests/windows/button-state.exe
	tests/windows/installer_test.sh $(WINE_RUN) $(WINDOWS_DIR)/wine-installer \
	  $(WINDOWS_DIR)/$$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")/\1/p' $(WINDOWS_DIR)/CPackConfig.cmake).exe \
	  $(BUILD_DIR)/tests/window/window-tests

web:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	JOBS=$(JOBS) packaging/web/build-page $(WEB_DIR)

# Serves the page on this machine alone, for trying it in a browser.
serve-web: web
	@echo "engine-cycle: the page is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops serving it)"
	/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)

# The page in headless Chromium, served on a loopback port, against the frames decoded here.
test-web: web build
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_TEST_PACKAGES)"
	tests/web/run $(WEB_DIR) $(BUILD_DIR)/tests/web/web-reference-frames

build-clang:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(CLANG_PACKAGES)"
	cmake -S . -B $(CLANG_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=clang++ \
	  $(foreach option,$(TEST_OPTIONS),-D$(option)=ON)
	cmake --build $(CLANG_DIR) -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-core $(SANITIZE_DIR) $(PACKAGE_DIR) $(WINDOWS_DIR) $(WEB_DIR) $(CLANG_DIR)
