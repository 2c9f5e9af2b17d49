# A thin layer over CMake and its presets (CMakePresets.json) for the
# everyday commands.
#   make [CMAKE_FLAGS=...]       build the program (and the tests, when
#                                GoogleTest is there) in build/
#   make test [CMAKE_FLAGS=...]  the same build, then every test; fails when
#                                GoogleTest is missing or no test is found
#   make run                     the timer alone built and run on the example
#                                files (demo/)
# A build directory is configured once; it is configured afresh only when
# CMAKE_FLAGS differ from the ones it was configured with.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
JOBS ?= 2

.DEFAULT_GOAL := build
.PHONY: build run test install package clean windows windows-test

# $(call configure,DIR,PRESET): configures DIR from PRESET and CMAKE_FLAGS,
# unless it already was with the same ones. A change starts from a fresh
# cache, so that a flag left out is gone rather than kept from last time.
define configure
	@want='$(2) $(strip $(CMAKE_FLAGS))'; \
	if [ ! -f $(1)/CMakeCache.txt ] || [ "$$(cat $(1)/.zv-cmake-flags 2>/dev/null)" != "$$want" ]; then \
	  rm -f $(1)/CMakeCache.txt $(1)/.zv-cmake-flags; \
	  echo "cmake --preset $(2) -B $(1) $(GENERATOR) $(CMAKE_FLAGS)"; \
	  cmake --preset $(2) -B $(1) $(GENERATOR) $(CMAKE_FLAGS) && \
	  printf '%s' "$$want" > $(1)/.zv-cmake-flags; \
	fi
endef

build:
	$(call configure,$(BUILD),default)
	cmake --build $(BUILD) -j$(JOBS)

# Builds the program alone (the tests are not needed for it), then runs it
# on the bundled example files in a scratch directory (demo/), with an
# event two minutes from now.
run:
	$(call configure,$(BUILD),default)
	cmake --build $(BUILD) -j$(JOBS) --target zvtimer
	bash examples/demo.sh $(BUILD)/zvtimer

test: build
	@grep -q '^ZV_TESTS_BUILT:INTERNAL=ON$$' $(BUILD)/CMakeCache.txt || { \
	  echo "make test: the tests were not built (GoogleTest missing, or ZV_BUILD_TESTS=OFF; Debian: libgtest-dev)" >&2; \
	  exit 1; }
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j$(JOBS)

# Installs the program, its manual page and the examples under PREFIX
# (default /usr/local; DESTDIR=... stages them elsewhere).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package (.deb) in $(PACKAGE_BUILD)/, from a build of its own:
# optimised, without the tests, installed under /usr, hardened the way
# Debian builds its packages.
PACKAGE_BUILD ?= build-package
package:
	sh scripts/setup-deps package
	rm -rf $(PACKAGE_BUILD)
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake --preset package -B $(PACKAGE_BUILD) $(GENERATOR) $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The Windows console program, cross-built with MinGW-w64:
# build-windows/zvtimer.exe.
WINDOWS_BUILD ?= build-windows
windows:
	$(call configure,$(WINDOWS_BUILD),windows)
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# Its end-to-end tests under Wine, in tmux.
windows-test: windows
	bash tests/windows/run.sh $(WINDOWS_BUILD)

# Every build directory the Makefile and CI make, and the demo's.
clean:
	rm -rf $(BUILD) build build-asan build-clang build-fuzz $(PACKAGE_BUILD) $(WINDOWS_BUILD) demo
