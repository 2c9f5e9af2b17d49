# A thin layer over CMake for the two everyday commands.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
JOBS ?= 2

.PHONY: build run test install package clean windows windows-test

build:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Builds, then runs the timer on the bundled example files in a scratch
# directory (demo/), with an event two minutes from now.
run: build
	bash examples/demo.sh $(BUILD)/zvtimer

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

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
