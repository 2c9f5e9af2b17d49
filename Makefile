# A thin layer over CMake for the everyday commands.
#   make [CMAKE_FLAGS=...]       build (the configure step runs again whenever
#                                CMAKE_FLAGS differ from the last ones)
#   make test [CMAKE_FLAGS=...]  build with the tests and run them; fails when
#                                GoogleTest is missing or no test is found
#   make run                     the timer alone built and run on the example
#                                files (demo/)
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
JOBS ?= 2
FLAGS_STAMP := $(BUILD)/.zv-cmake-flags

.PHONY: build configure run test install package clean windows windows-test

configure:
	@mkdir -p $(BUILD)
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(FLAGS_STAMP) 2>/dev/null)" != "$(strip $(CMAKE_FLAGS))" ]; then \
	  echo "cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)"; \
	  cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) && \
	  printf '%s' "$(strip $(CMAKE_FLAGS))" > $(FLAGS_STAMP); \
	fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Builds the program alone (the tests are not needed for it), then runs it
# on the bundled example files in a scratch directory (demo/), with an
# event two minutes from now.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target zvtimer
	bash examples/demo.sh $(BUILD)/zvtimer

test:
	$(MAKE) build CMAKE_FLAGS="$(strip $(CMAKE_FLAGS) -DZV_BUILD_TESTS=ON -DZV_REQUIRE_TESTS=ON)"
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j$(JOBS)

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
	  cmake -S . -B $(PACKAGE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZV_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The Windows console program, cross-built with MinGW-w64:
# build-windows/zvtimer.exe.
windows:
	@test -f build-windows/CMakeCache.txt || cmake -S . -B build-windows $(GENERATOR) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DZV_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-windows -j$(JOBS)

# Its end-to-end tests under Wine, in tmux.
windows-test: windows
	bash tests/windows/run.sh build-windows

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) build-windows demo
