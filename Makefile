# Wraps CMake: `make` builds, `make test` runs every test in a normal and a
# sanitizer build, `make demo` compiles and runs the example programs,
# `make fuzz` builds the fuzz targets, `make bench` measures speed.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?= -DQ7_WERROR=ON

DEPS_PRESENT := $(shell test -f /usr/include/unicorn/unicorn.h \
	-a -f /usr/include/capstone/capstone.h -a -f /usr/include/CLI/CLI.hpp \
	-a -f /usr/include/gtest/gtest.h -a -x /usr/bin/dosbox -a -x /usr/bin/nasm \
	-a -f /usr/include/zlib.h -a -f /usr/include/nlohmann/json.hpp \
	&& echo yes)

.PHONY: all deps build asan test demo bench fuzz clean

all: build

deps:
ifneq ($(DEPS_PRESENT),yes)
	scripts/install-deps
endif

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQ7_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE dosbox

# The examples find the compiled libraries (build/lib) through q7x86.cfg.
demo: build
	cd examples && printf 'library\n../$(BUILD)/lib\n' > q7x86.cfg
	cd examples && ../$(BUILD)/bin/run hello && ../$(BUILD)/bin/dosrun hello.COM
	cd examples && ../$(BUILD)/bin/run countdown && ../$(BUILD)/bin/dosrun countdown.COM
	cd examples && ../$(BUILD)/bin/run sieve && ../$(BUILD)/bin/dosrun sieve.COM

# The libFuzzer targets (clang, sanitizers); fuzz/run-fuzzer runs them.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQ7_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target q7_compile_fuzzer q7_statement_fuzzer q7_library_fuzzer dosrun_cpu_fuzzer

# One table of every benchmark's ROW lines, and a plot of compile time
# against source size (gnuplot, which only this target needs).
bench: build
	@command -v gnuplot >/dev/null || scripts/install-deps
	@mkdir -p $(BUILD)/bench
	@{ $(BUILD)/bin/bench_compile $(BUILD)/bench/compile-time.dat && $(BUILD)/bin/bench_dosrun; } \
		> $(BUILD)/bench/rows.txt || { cat $(BUILD)/bench/rows.txt; exit 1; }
	@bench/print-table < $(BUILD)/bench/rows.txt
	@gnuplot -e "data='$(BUILD)/bench/compile-time.dat'; out='$(BUILD)/bench/compile-time.png'" bench/compile-time.gp
	@echo "plot: $(BUILD)/bench/compile-time.png"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
