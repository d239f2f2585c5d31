# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands. Everything builds into build/ (build-asan/ for the
# sanitizer run, build-fuzz/ for the fuzz targets); dependencies are installed only when missing.
BUILD      ?= build
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
SITE       := examples/site/index.htm
# The web engine's sandbox cannot run as root; users are never root.
ROOTENV    := $(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1,)
# Tests need a display for the web engine: use the real one, else a private Xvfb.
# A random first display number, so runs started together look for a server
# apart. -noreset: without it the server resets whenever its last client
# leaves, and a program started at that moment cannot connect.
XRUN       := $(if $(DISPLAY),,xvfb-run -n $(shell shuf -i 100-4000 -n 1) -a -s "-screen 0 1280x1024x24 -noreset")

.PHONY: all deps build run test bench test-asan fuzz install package screenshot check-format clean

all: build

deps:
	@scripts/install-deps

# CMAKE_FLAGS: extra configure options, e.g. -DPAGELENS_WERROR=ON as CI sets it.
CMAKE_FLAGS ?=

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(ROOTENV) $(BUILD)/pagelens --file-browser $(SITE)

test: build
	cd $(BUILD) && $(ROOTENV) $(XRUN) ctest --output-on-failure -j $(JOBS)

# Benchmarks measure an optimised build of their own.
bench: deps
	@scripts/install-deps --bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAGELENS_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	    echo "== $$b"; $(ROOTENV) $(XRUN) $$b || exit 1; done

# Sanitizers: every test that needs no web engine, on a clang build with
# AddressSanitizer (leaks included) and UBSan; any report fails the run.
ASAN_ENV   := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
              LSAN_OPTIONS=suppressions=$(CURDIR)/tests/hardening/lsan.supp:print_suppressions=0 \
              UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

test-asan: deps
	CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DPAGELENS_SANITIZE=ON -DPAGELENS_BENCH=OFF -DPAGELENS_FUZZ=OFF
	@# Only the test programs of the "core" tests (and what they need) are built.
	cmake --build build-asan -j $(JOBS) --target \
	    $$(cd build-asan && ctest -N -L core | sed -n 's/^ *Test *#[0-9]*: \(tst_.*\)/\1/p')
	cd build-asan && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS) -L core

# libFuzzer targets (fuzz/fuzz_*.cpp), each run for FUZZ_SECONDS from its seed
# corpus; new inputs collect in build-fuzz/corpus/, findings in build-fuzz/findings/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))
FUZZ_FLAGS ?= -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DPAGELENS_FUZZ=ON -DPAGELENS_BENCH=OFF -DPAGELENS_SANITIZE=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	@for t in $(FUZZ_TARGETS); do \
	    echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	    mkdir -p build-fuzz/corpus/$$t build-fuzz/findings/$$t; \
	    build-fuzz/fuzz/fuzz_$$t $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) \
	        -artifact_prefix=build-fuzz/findings/$$t/ \
	        build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package in $(BUILD)/, checked by lintian, appstreamcli and the
# other packaging tests first.
package: build
	@scripts/install-deps --packaging
	cd $(BUILD) && ctest --output-on-failure -L packaging && cpack -G DEB

# The metainfo's picture of the main window, from the built program.
screenshot: build
	scripts/screenshot packaging/screenshots/main-window.png $(BUILD)

# The sources as clang-format writes them (.clang-format); lists what differs.
check-format: deps
	@scripts/check-format

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
