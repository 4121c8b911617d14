# The two commands of the README: `make solve` and `make test`. Both install what is
# missing, build and run. `make windows` cross-builds the Windows programs.
JOBS ?= $(shell nproc)
PRESET ?= release
FUZZ_SECONDS ?= 10
BIN := build/$(PRESET)/bin

.PHONY: all deps build solve test test-tsan windows windows-test fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

solve: build
	$(BIN)/quarnel solve examples/sample_problems.cp

# Every test of the release build; then the concurrency suites (test suites whose
# names end in "Concurrency") again under ThreadSanitizer; then each fuzz target briefly.
test: build
	cd build/$(PRESET) && ctest -j $(JOBS) --output-on-failure --timeout 600
	$(MAKE) --no-print-directory test-tsan fuzz

test-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --output-on-failure --timeout 600 -R 'Concurrency\.' --no-tests=ignore

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz/bin $(FUZZ_SECONDS)

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

windows-test: windows
	scripts/run-windows-tests build/windows/bin

clean:
	rm -rf build
