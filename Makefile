# The two everyday commands: `make run` and `make test`. Both make sure the Debian packages are
# there first (see tools/bootstrap.sh), then configure and build through the CMake presets.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
ARGS   ?=

.PHONY: run test bench build configure bootstrap asan clean

bootstrap:
	@bash tools/bootstrap.sh

configure: bootstrap
	@cmake --preset $(PRESET) $(if $(CI),-DROADSIDE_WERROR=ON) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/app/roadside $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf build
