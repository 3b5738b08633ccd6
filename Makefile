# make test   install what is missing, build, run every test
# make run    install what is missing, build, start the simulator and the application
PRESET ?= default
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 5

.PHONY: all deps deps-run configure build test run bench fuzz tour clean

all: build

deps:
	@bash scripts/install-deps.sh

deps-run:
	@bash scripts/install-deps.sh run

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

run: deps-run
	@$(MAKE) --no-print-directory build PRESET=default
	@bash scripts/run.sh

tour: build
	@bash scripts/run.sh --tour $(or $(DIR),tour)

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do $$b; done

# The fuzz targets live in the ci preset's build (clang, sanitizers), beside its tests.
fuzz: deps
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci -j $(JOBS) --target fuzz_all
	@bash scripts/fuzz.sh build/ci $(FUZZ_SECONDS)

clean:
	@rm -rf build
