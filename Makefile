# Set-up, build, run and test on a fresh Debian or Ubuntu machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages needed to build, run and test; installed by `make deps` when missing.
PACKAGES := cmake make g++ pkg-config libsdl2-dev libturbojpeg0-dev libjpeg62-turbo-dev \
            googletest libgtest-dev xvfb xauth libx11-dev libxtst-dev libbenchmark-dev \
            dpkg-dev desktop-file-utils lintian man-db

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Static checks: formatting, cppcheck and clang-tidy.
LINT_PACKAGES := clang-format clang-tidy cppcheck
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')

.PHONY: all deps build run test package lint check-seam clean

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

# The Debian package, engine-cycle_<version>_<arch>.deb, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

lint: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(LINT_PACKAGES)"
	clang-format --dry-run --Werror $(CXX_SOURCES)
	cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --inline-suppr --quiet -I src src
	clang-tidy -p $(BUILD_DIR) --quiet $(shell git ls-files 'src/*.cpp')

# The player and input code must build and pass its tests with no SDL anywhere in sight.
check-seam: deps
	cmake -S . -B build-core -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DENGINE_CYCLE_DISPLAY=OFF -DENGINE_CYCLE_BENCH=OFF
	cmake --build build-core -j $(JOBS) --target core-tests
	build-core/tests/unit/core-tests

clean:
	rm -rf $(BUILD_DIR) build-core
