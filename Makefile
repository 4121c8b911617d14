# The two commands of the README: `make solve` and `make test`. Both install what is
# missing, build and run. `make windows` cross-builds the Windows programs.
JOBS ?= $(shell nproc)
PRESET ?= release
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

test: build
	cd build/$(PRESET) && ctest -j $(JOBS) --output-on-failure --timeout 600

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

windows-test: windows
	scripts/run-windows-tests build/windows/bin

clean:
	rm -rf build
