# A thin layer over CMake. `make` builds into build/, `make test` runs everything CI checks.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build folder of make, make install, make package and make test.
BUILD ?= build
# make install: where the programs go (bin/, share/man/man1/, share/doc/qx770-tools/), and a
# staging root for packagers (make install DESTDIR=/tmp/stage).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build unit test asan fuzz bench demo clean install uninstall package plot-example

all: build

deps:
	@scripts/deps

build: deps
	cmake -S . -B $(BUILD) -DQX_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what make install put into the same PREFIX and DESTDIR.
uninstall:
	DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" cmake --build $(BUILD) --target uninstall

# A Debian package of what make install installs, under /usr: $(BUILD)/package/*.deb.
package: build
	@scripts/deps --package
	cd $(BUILD) && cpack --config CPackConfig.cmake

# Unit and program tests only (no tmux, no sanitizers, no packaging): the quick loop.
unit: build
	ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j$(JOBS) -LE 'e2e|release'

# Everything CI checks: all tests, the sanitizer build's tests, the fuzz smoke run, each layer
# quiet unless it fails, and a summary block at the end (scripts/run-tests).
test: deps
	@BUILD=$(BUILD) scripts/deps --test
	@BUILD=$(BUILD) JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/run-tests

asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON >/dev/null
	cmake --build build-asan -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure --timeout 300 -j$(JOBS) -LE 'e2e|release'

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz -j$(JOBS)
	scripts/fuzz-smoke build-fuzz/fuzz

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQX_BENCH=ON >/dev/null
	cmake --build build-bench -j$(JOBS)
	scripts/run-bench build-bench

demo: build
	scripts/demo

# The README's picture of rawplot, rawplot/example.png, drawn again from rxsim logs.
plot-example: build
	scripts/rawplot-example $(BUILD)

clean:
	rm -rf build build-asan build-fuzz build-bench
