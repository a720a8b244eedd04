# Thin wrapper around CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build check check-sanitize demo bench clean deb check-deb

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

check: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

# The Debian package, cm6470_<version>_<architecture>.deb in $(BUILD).
deb: build
	@rm -f $(BUILD)/cm6470_*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/cm6470_*.deb

# The package unpacked and its programs run; lintian must find no error.
check-deb: deb
	@./scripts/check-deb $(BUILD)/cm6470_*.deb

# Everything again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
check-sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(BUILD)-sanitize -j $(JOBS) --output-on-failure --timeout 600

# Fuzz targets (clang, libFuzzer) for every input the programs read. `make fuzz` runs
# each for FUZZ_SECONDS, side by side; inputs found stay in FUZZ_CORPUS (git-ignored).
FUZZ_SECONDS ?= 180
FUZZ_CORPUS ?= fuzz-corpus

fuzz-build: deps
	@cmake -S fuzz -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)

fuzz: fuzz-build
	@./fuzz/run $(BUILD)-fuzz $(FUZZ_SECONDS) $(FUZZ_CORPUS)

# What CI runs: every target built and run for half a minute.
fuzz-smoke: fuzz-build
	@./fuzz/run $(BUILD)-fuzz 30 $(FUZZ_CORPUS)

# Line and branch coverage that the corpus in FUZZ_CORPUS reaches.
fuzz-coverage: deps
	@cmake -S fuzz -B $(BUILD)-fuzz-cov -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_COVERAGE=ON >/dev/null
	@cmake --build $(BUILD)-fuzz-cov -j $(JOBS)
	@./fuzz/coverage $(BUILD)-fuzz-cov $(FUZZ_CORPUS)

demo: build
	@./scripts/demo $(BUILD)

# Release build of the programs in a directory of its own, the benchmark tools beside
# it; prints the figures and writes them into the README's performance section.
# BENCH_BEFORE: the bin directory of an earlier build, whose -O the optimisation
# table sets beside this one's.
BENCH = $(CURDIR)/$(BUILD)-bench
BENCH_RUNS ?= 7
BENCH_BEFORE ?=
bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH) -j $(JOBS) --target plotline vecthin plotsim
	@if cmake --build $(BENCH) --target help | grep -q plotdesk_bench; then \
	  cmake --build $(BENCH) -j $(JOBS) --target plotdesk_bench plotdesk_line_bench; fi
	@cmake -S bench -B $(BENCH)/tools -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH)/tools -j $(JOBS)
	@$(BENCH)/tools/bench_run --bin $(BENCH)/bin --tools $(BENCH)/tools --work $(BENCH)/data \
	  --runs $(BENCH_RUNS) --readme $(CURDIR)/README.md --plotdesk-bench $(BENCH)/bin/plotdesk_bench \
	  --gnuplot $(CURDIR)/tests/fixtures/optimise/gnuplot-dense.plt
	@$(BENCH)/tools/optimise_bench --bin $(BENCH)/bin --tools $(BENCH)/tools --work $(BENCH)/data \
	  --fixtures $(CURDIR)/tests/fixtures/optimise --readme $(CURDIR)/README.md \
	  --example $(CURDIR)/examples/bracket.plt $(if $(BENCH_BEFORE),--before $(BENCH_BEFORE))

clean:
	rm -rf $(BUILD)

# plotdesk's main window with the example drawing, drawn without a desktop, for the README.
.PHONY: screenshot
screenshot: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bin/plotdesk_screenshot examples/bracket.plt \
	  src/plotdesk/screenshot.png
