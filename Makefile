# The two everyday commands: `make run` and `make test`. Both make sure the Debian packages are
# there first (see tools/bootstrap.sh), then configure and build through the CMake presets.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
ARGS   ?=
FUZZ_SECONDS ?= 60

# Sanitizer runs: any report ends the process with an error (UBSan through -fno-sanitize-recover),
# leaks included, so a test or a runner child that hits one fails. The leak checker's exit scan
# misreads the dynamic thread-local blocks of this glibc (the software renderer's libraries have
# some) and its tracer crashes after the test has passed; intercept_tls_get_addr=0 leaves those
# blocks out of its bookkeeping.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: run test bench build configure bootstrap asan fuzz soak stress balance clean package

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
	@$(SAN_ENV) $(MAKE) --no-print-directory test PRESET=asan

# libFuzzer targets (clang 16, a configuration of their own), each run for FUZZ_SECONDS; see fuzz/run.sh.
fuzz:
	@bash tools/bootstrap.sh fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)

# The garage autoplay from an empty save: past the last step and two simulated hours on in the
# optimised build (a report in build/soak/report.md), then 30 simulated minutes under the
# sanitizers (SOAK_MINUTES to change), and 200 seeded puzzle games; see tests/reliability/soak.sh.
SOAK_MINUTES ?= 30
soak:
	@$(MAKE) --no-print-directory build PRESET=release
	@$(SAN_ENV) $(MAKE) --no-print-directory build PRESET=asan
	@$(SAN_ENV) bash tests/reliability/soak.sh build/release build/asan $(SOAK_MINUTES)

# Saved data under fire: 300 random kills of the garage autoplay on one save while a watcher reads
# prefs.json, and 30 starts of two copies on one folder (the suite runs a short version of the
# kills); see tests/reliability/KilledAutoplayTest.cpp.
STRESS_KILLS ?= 300
stress: build
	@ROADSIDE_STRESS_KILLS=$(STRESS_KILLS) ROADSIDE_STRESS_PAIRS=30 \
	  $(BUILD)/tests/reliability/reliability_tests --gtest_filter='KilledAutoplay.*:TwoCopies.*'

# The Debian package (build/package/roadside-garage_<version>_<arch>.deb), made by CPack from the
# "package" preset: the release build with the platform's assertions off.
package: bootstrap
	@cmake --preset package >/dev/null
	@cmake --build build/package -j $(JOBS) --target package

bench: build
	@bash bench/run.sh $(BUILD)

# The garage autoplay for BALANCE_SEEDS (one run per core) charted in build/balance/report.md:
# each step's time, income and spend, customers served per minute, station idle time.
BALANCE_SEEDS ?= 1-8
BALANCE_MINUTES ?= 45
balance: build
	@/usr/bin/python3 tools/balance.py $(BUILD)/app/roadside build/balance --seeds $(BALANCE_SEEDS) --minutes $(BALANCE_MINUTES) --jobs $(JOBS)

clean:
	rm -rf build
