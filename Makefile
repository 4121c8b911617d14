# The two commands of the README: `make solve` and `make test`. Both install what is
# missing, build and run. `make windows` cross-builds the Windows programs.
JOBS ?= $(shell nproc)
PRESET ?= release
FUZZ_SECONDS ?= 10
BIN := build/$(PRESET)/bin
# WERROR=1 (CI) turns warnings of our own code into errors in the release and fuzz builds.
# The gcc sanitizer builds keep them as warnings: at -O1 with instrumentation gcc 12 reports
# maybe-uninitialized inside the standard library's std::function and std::regex.
WERROR ?=
CONFIGURE = cmake -DQUARNEL_WERROR=$(if $(WERROR),ON,OFF) --preset
CONFIGURE_SANITIZED = cmake -DQUARNEL_WERROR=OFF --preset

.PHONY: all deps build solve test test-asan test-tsan windows windows-test fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@$(CONFIGURE) $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

solve: build
	$(BIN)/quarnel solve examples/sample_problems.cp

# Every test of the release build; then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the concurrency suites (test suites whose names end in
# "Concurrency") under ThreadSanitizer; then each fuzz target briefly.
test: build
	cd build/$(PRESET) && ctest -j $(JOBS) --output-on-failure --timeout 600
	$(MAKE) --no-print-directory test-asan test-tsan fuzz

# A sanitizer report ends the test binary with a failure (UB checks do not recover).
test-asan: deps
	@$(CONFIGURE_SANITIZED) asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 1500

test-tsan: deps
	@$(CONFIGURE_SANITIZED) tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --output-on-failure --timeout 600 -R 'Concurrency\.' --no-tests=ignore

fuzz: deps
	@$(CONFIGURE) fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz/bin $(FUZZ_SECONDS)

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

windows-test: windows
	scripts/run-windows-tests build/windows/bin

clean:
	rm -rf build
