# A thin layer over CMake for the two everyday commands.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
JOBS ?= 2

.PHONY: build run test clean

build:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Builds, then runs the timer on the bundled example files in a scratch
# directory (demo/), with an event two minutes from now.
run: build
	bash examples/demo.sh $(BUILD)/zvtimer

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) demo
