# One-command set-up: `make run` plays the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test windows web serve-web web-bench first-frame present-bench sanitize tsan clean \
	format fuzz soak bench docs-pictures package

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >$(BUILD)/configure.log 2>&1 || \
		{ cat $(BUILD)/configure.log; exit 1; }

build: configure
	@rm -f $(BUILD)/windows/wine-retries.log
	@sh tools/build.sh $(BUILD) $(JOBS)

# Only the game and what it needs, quietly: the build's output goes to a log
# that is shown when the build fails.
run: configure
	@echo "Building the game (log: $(BUILD)/build-game.log)"
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel kestrel-bgm >$(BUILD)/build-game.log 2>&1 || \
		{ tail -n 40 $(BUILD)/build-game.log; exit 1; }
	@cd $(BUILD) && ./kestrel

# A failed test is run once more, and named at the end (tools/test.sh); a
# Windows test program that Wine did not start at all is also run again by
# tools/wine-run.sh, noted in $(BUILD)/windows/wine-retries.log and shown at
# the end.
test: build
	@sh tools/test.sh $(BUILD) $(JOBS)

# The Windows build: kestrel.exe, static, cross-compiled with MinGW-w64 into
# $(BUILD)/windows, and its product, kestrel-windows.zip (the game, bgm.mp3,
# a README). `make test` builds it too and runs its tests under Wine.
windows: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel-windows
	@echo "Built $(BUILD)/windows/kestrel-setup.exe (the installer) and $(BUILD)/windows/kestrel-windows.zip"

# The page: the game built with emscripten into $(BUILD)/web (index.html,
# page.js, kestrel.js, kestrel.wasm, bgm.mp3: any static host serves it);
# `make serve-web` serves it on 127.0.0.1 (WEB_PORT) with the headers it
# wants (tools/serve-web.mjs). `make test` builds it too and tests it in
# headless chromium.
WEB_PORT ?= 8080
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel-web
	@echo "Built the page in $(BUILD)/web"

serve-web: web
	@node tools/serve-web.mjs $(BUILD)/web $(WEB_PORT)

# The page's figures (tools/web-bench.mjs): download sizes, the first frame
# with a cold cache, frames per second and processor time per frame at
# 1920x1080, and the length of a take's link.
web-bench: web
	@node tools/web-bench.mjs $(BUILD)/web

# Exec to first frame, the game against the least SDL2 program, on Xvfb: the
# game on the way it chooses there (the window's own pixels), then with a
# renderer.
first-frame: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel kestrel-bgm kestrel-first-frame-floor \
		kestrel_first_present_probe >$(BUILD)/build-first-frame.log 2>&1 || \
		{ tail -n 40 $(BUILD)/build-first-frame.log; exit 1; }
	@bash tools/first-frame.sh $(BUILD) 12 1920x1080
	@bash tools/first-frame.sh $(BUILD) 12 1920x1080 wm
	@KESTREL_PRESENT=renderer bash tools/first-frame.sh $(BUILD) 12 1920x1080
	@KESTREL_PRESENT=renderer bash tools/first-frame.sh $(BUILD) 12 1920x1080 wm

# What showing the frames costs: the game on both of its ways of presenting
# against the plainest SDL2 program, side by side on two Xvfb servers.
PRESENT_SECONDS ?= 15
present-bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel kestrel-bgm kestrel-present-floor \
		kestrel_present_probe >$(BUILD)/build-present-bench.log 2>&1 || \
		{ tail -n 40 $(BUILD)/build-present-bench.log; exit 1; }
	@bash tools/present-bench.sh $(BUILD) $(PRESENT_SECONDS) 1280x720 1920x1080 3840x2160

# The same tests under the address and undefined-behaviour sanitizers.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# The same tests under ThreadSanitizer, in a build of their own (it does not
# go with the address sanitizer), at -O1 as TSan wants; the reports that are
# not races of ours are in tools/tsan.supp, each with its reason. The
# Windows build and its Wine tests are left out as in `make sanitize`:
# MinGW-w64 has no TSan.
TSAN_OPTIONS_ALL = suppressions=$(CURDIR)/tools/tsan.supp second_deadlock_stack=1
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE_THREAD=ON >/dev/null
	@sh tools/build.sh build-tsan $(JOBS)
	cd build-tsan && TSAN_OPTIONS="$(TSAN_OPTIONS_ALL)" KESTREL_E2E_EXIT_SCALE=10 \
		ctest --output-on-failure -j $(JOBS)

# Robustness: the fuzz targets (clang, libFuzzer) for FUZZ_SECONDS each, the
# corpus they leave kept minimised in tests/fuzz/corpus/; and the long soak
# under the sanitizers (SOAK_FRAMES frames, SOAK_SEED to replay one).
FUZZ_SECONDS ?= 60
SOAK_FRAMES ?= 10000000
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DKESTREL_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target kestrel-fuzz-bitmap kestrel-fuzz-script \
		kestrel-fuzz-tuning kestrel-fuzz-recovery
	bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(CURDIR)

soak: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS) --target kestrel-soak
	ASAN_OPTIONS=detect_leaks=0 $(if $(SOAK_SEED),KESTREL_SOAK_SEED=$(SOAK_SEED)) \
		build-sanitize/kestrel-soak $(SOAK_FRAMES)

# Benchmarks: each prints its figures. Only they are built, in the optimised
# build the configure step sets up.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel-bench kestrel-pacing-bench kestrel-lab-bench \
		kestrel-scale-bench kestrel-route-bench kestrel-rules-bench kestrel-sensitivity-bench
	$(BUILD)/kestrel-bench
	$(BUILD)/kestrel-pacing-bench
	$(BUILD)/kestrel-lab-bench
	$(BUILD)/kestrel-scale-bench
	$(BUILD)/kestrel-route-bench
	$(BUILD)/kestrel-rules-bench
	$(BUILD)/kestrel-sensitivity-bench

# The Debian package of the programs, for `apt install ./kestrel_*.deb`
# (packaging/make-deb.sh): the game and the lab in the desktop's menu, the
# tools on the PATH, a manual page for each.
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel-package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-fuzz

# Every picture in docs/ made again from its script (tools/docs-pictures.sh);
# the ctest docs.pictures fails while a committed one is out of date.
docs-pictures: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel-artgen kestrel-trace kestrel-route \
		kestrel-lab-picture
	@sh tools/docs-pictures.sh $(BUILD) docs
