# Set-up, build, run and test on a fresh Debian or Ubuntu machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages needed to build, run and test; installed by `make deps` when missing.
PACKAGES := cmake make g++ pkg-config libsdl2-dev libturbojpeg0-dev libjpeg62-turbo-dev \
            googletest libgtest-dev xvfb xauth libx11-dev libxtst-dev libxext-dev libxss-dev \
            openbox libbenchmark-dev \
            dpkg-dev desktop-file-utils lintian man-db valgrind

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Static checks: formatting, cppcheck and clang-tidy.
LINT_PACKAGES := clang-format clang-tidy cppcheck
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')

# The sanitizer build: AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
# Any report fails the run. LeakSanitizer skips only the system-library leaks listed, with
# their reasons, in tests/memcheck/lsan.supp. The window tests wait longer for a slower program.
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/memcheck/lsan.supp:print_suppressions=0 \
                ENGINE_CYCLE_TEST_SLOWDOWN=4

.PHONY: all deps build run test test-sanitize package lint check-seam clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/engine-cycle

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Unit and property tests, then a smoke run of the window tests, all built with sanitizers.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_CYCLE_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target engine-cycle core-tests display-tests core-fuzz-tests window-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/unit/core-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/unit/display-tests
	$(SANITIZE_ENV) $(SANITIZE_DIR)/tests/fuzz/core-fuzz-tests
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -L window-smoke

# The Debian package, engine-cycle_<version>_<arch>.deb, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

lint: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(LINT_PACKAGES)"
	clang-format --dry-run --Werror $(CXX_SOURCES)
	cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --inline-suppr --quiet -I src src
	clang-tidy -p $(BUILD_DIR) --quiet --extra-arg=-Wno-unknown-warning-option $(shell git ls-files 'src/*.cpp')

# The player and input code must build and pass its tests with no SDL anywhere in sight; each
# layer of it compiles against only the layers below it (src/CMakeLists.txt).
check-seam: deps
	cmake -S . -B build-core -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DENGINE_CYCLE_DISPLAY=OFF -DENGINE_CYCLE_BENCH=OFF
	cmake --build build-core -j $(JOBS)
	ctest --test-dir build-core --output-on-failure

clean:
	rm -rf $(BUILD_DIR) build-core $(SANITIZE_DIR)
