# Wraps CMake: `make` builds, `make test` runs every test in a normal and a
# sanitizer build, `make demo` compiles and runs the example programs (with
# only the compiler, the runner and the libraries built), `make install
# PREFIX=...` installs the tools, `make fuzz` builds the fuzz targets, `make
# fuzz-campaign` runs them, `make fuzz-speed` times them, `make bench`
# measures speed, `make web` builds the playground into build-web/site and
# `make web-test` tests it in chromium.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?= -DQ7_WERROR=ON

DEMO_BUILD ?= build-demo
# The web preset's folder (CMakePresets.json).
WEB_BUILD  := build-web
PREFIX     ?= /usr/local

# What each kind of target needs: building the tools, testing them (the
# DOSBox cross-check, NASM for the assembled cases, GoogleTest), installing
# them (pandoc makes the manual pages).
have = $(shell for f in $(1); do test -e $$f || exit 1; done && echo yes)
BUILD_DEPS   := /usr/bin/cmake /usr/include/unicorn/unicorn.h /usr/include/capstone/capstone.h /usr/include/CLI/CLI.hpp \
                /usr/include/zlib.h /usr/include/nlohmann/json.hpp
TEST_DEPS    := /usr/include/gtest/gtest.h /usr/bin/dosbox /usr/bin/nasm /usr/bin/python3 /usr/bin/vim /usr/bin/nvim /usr/bin/gdb
INSTALL_DEPS := /usr/bin/pandoc
WEB_DEPS     := /usr/bin/emcc /usr/bin/chromium /usr/bin/node /usr/bin/npm

.PHONY: all deps deps-build deps-install deps-web build asan test demo install bench fuzz fuzz-campaign \
        fuzz-speed web web-test web-bench clean

all: build

# The tests include an install into a scratch prefix, so they need all three.
deps:
ifneq ($(call have,$(BUILD_DEPS) $(TEST_DEPS) $(INSTALL_DEPS)),yes)
	scripts/install-deps build test install
endif

deps-build:
ifneq ($(call have,$(BUILD_DEPS)),yes)
	scripts/install-deps build
endif

deps-install:
ifneq ($(call have,$(INSTALL_DEPS)),yes)
	scripts/install-deps install
endif

deps-web:
ifneq ($(call have,$(WEB_DEPS)),yes)
	scripts/install-deps web
endif

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQ7_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The playground's tests join in once it has been built (make web).
test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE dosbox
	@if [ -f $(WEB_BUILD)/site/index.html ]; then $(MAKE) --no-print-directory web-test; fi

# The examples find the compiled libraries through q7x86.cfg. Only the
# compiler, the runner and the libraries are built: no tests, no DOSBox, no NASM.
demo: deps-build
	cmake -S . -B $(DEMO_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ7_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(DEMO_BUILD) -j $(JOBS) --target run dosrun q7_libraries
	cd examples && printf 'library\n../$(DEMO_BUILD)/lib\n' > q7x86.cfg
	cd examples && ../$(DEMO_BUILD)/bin/run hello && ../$(DEMO_BUILD)/bin/dosrun hello.COM
	cd examples && ../$(DEMO_BUILD)/bin/run countdown && ../$(DEMO_BUILD)/bin/dosrun countdown.COM
	cd examples && ../$(DEMO_BUILD)/bin/run sieve && ../$(DEMO_BUILD)/bin/dosrun sieve.COM

# The tools, the standard library, manual pages and bash completion.
install: build deps-install
	cmake --install $(BUILD) --prefix $(PREFIX)

# The libFuzzer targets (clang, sanitizers); fuzz/run-fuzzer runs them.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQ7_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target q7_compile_fuzzer q7_statement_fuzzer q7_library_fuzzer dosrun_cpu_fuzzer

# Every fuzz target in parallel for MINUTES minutes on WORKERS processes;
# the corpus is kept (minimised) in fuzz/corpus, findings go to fuzz/regressions.
MINUTES ?= 10
WORKERS ?= $(shell nproc)
fuzz-campaign: fuzz
	fuzz/campaign $(MINUTES) $(WORKERS)

# Each compiler fuzz target's executions per second: one worker, one minute
# each, on the committed corpus.
fuzz-speed: fuzz
	fuzz/speed

# One table of every benchmark's ROW lines, and a plot of compile time
# against source size (gnuplot, which only this target needs).
bench: build
	@command -v gnuplot >/dev/null || scripts/install-deps bench
	@mkdir -p $(BUILD)/bench
	@{ $(BUILD)/bin/bench_compile $(BUILD)/bench/compile-time.dat && $(BUILD)/bin/bench_dosrun && $(BUILD)/bin/bench_language_server; } \
		> $(BUILD)/bench/rows.txt || { cat $(BUILD)/bench/rows.txt; exit 1; }
	@bench/print-table < $(BUILD)/bench/rows.txt
	@gnuplot -e "data='$(BUILD)/bench/compile-time.dat'; out='$(BUILD)/bench/compile-time.png'" bench/compile-time.gp
	@echo "plot: $(BUILD)/bench/compile-time.png"

# The playground: build-web/site/, which any static HTTP server serves. The
# page's editor and the test driver come from npm (web/package-lock.json).
web: deps-web web/node_modules/.package-lock.json
	cmake --preset web $(CMAKE_FLAGS)
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	cd web && npm ci --no-audit --no-fund

# The site in chromium, held against the native q7c and dosrun.
web-test: web build
	node web/test/web-test.mjs $(WEB_BUILD)/site $(BUILD)

# The site's size and its time to the first compile in chromium.
web-bench: web
	node web/test/web-bench.mjs $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEMO_BUILD) $(WEB_BUILD)
