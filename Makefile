# The README's commands. Everything builds into build/ (build-asan/ for the
# sanitizer run); dependencies are installed only when missing.
BUILD      ?= build
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
SITE       := examples/site/index.htm
# The web engine's sandbox cannot run as root; users are never root.
ROOTENV    := $(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1,)
# Tests need a display for the web engine: use the real one, else a private Xvfb.
XRUN       := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

.PHONY: all deps build run test bench test-asan fuzz install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(ROOTENV) $(BUILD)/pagelens $(SITE)

test: build
	cd $(BUILD) && $(ROOTENV) $(XRUN) ctest --output-on-failure -j $(JOBS)

# Benchmarks measure an optimised build of their own.
bench: deps
	@scripts/install-deps --bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAGELENS_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*/bench_*; do echo "== $$b"; $(ROOTENV) $(XRUN) $$b || exit 1; done

test-asan: deps
	CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DPAGELENS_SANITIZE=ON -DPAGELENS_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS) -L core

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
