# Kelvaro: the two everyday commands are `make run` and `make test`.

BUILD      ?= build
JOBS       ?= $(shell nproc)
WERROR     ?= OFF
FUZZ_SECONDS ?= 60
PREFIX     ?= /usr/local
STRESS_KILLS ?= 1000
CMAKE_GEN  := -G Ninja

.PHONY: run build install package test windows-syntax bench stress fuzz format bootstrap clean

# Everything that any of the targets below needs (each installs only its own share).
bootstrap:
	@scripts/bootstrap all

build:
	@scripts/bootstrap build
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DKELVARO_BUILD_TESTS=OFF -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD)/release -j $(JOBS)

run: build
	$(BUILD)/release/src/kelvaro

# The program, its desktop entry, icons, metainfo and manual page under $(PREFIX);
# DESTDIR, when set, is put in front of every installed path (for staging).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)/release --prefix "$(PREFIX)"

# A Debian package (kelvaro_<version>_<arch>.deb in $(BUILD)/package), built with the
# distribution's hardening flags, the same bytes from the same commit, checked by lintian.
package:
	@scripts/bootstrap package
	JOBS=$(JOBS) WERROR=$(WERROR) scripts/package $(BUILD)/package

test:
	@scripts/bootstrap test
	cmake -S . -B $(BUILD)/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DKELVARO_SANITIZE=ON -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

# Every source file but the *_unix.cpp ones read by the MinGW-w64 compiler (syntax only)
# against Qt's headers, in the test build's folder.
windows-syntax:
	@scripts/bootstrap test
	cmake -S . -B $(BUILD)/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DKELVARO_SANITIZE=ON -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD)/test -j $(JOBS) --target kelvaro_windows_syntax

bench:
	@scripts/bootstrap bench
	cmake -S . -B $(BUILD)/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@set -e; for b in $(BUILD)/bench/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	    QT_QPA_PLATFORM=offscreen "$$b" $(BENCH_ARGS); done
	bench/startup-bench $(BUILD)/bench

# Whole-catalogue saves of 10,000 games killed at random moments; after every kill and
# the next start the whole catalogue must read as the old or the new one, every game
# exactly once (a short run is part of `make test`).
stress:
	@scripts/bootstrap build
	cmake -S . -B $(BUILD)/stress $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD)/stress -j $(JOBS) --target stress_saveall
	QT_QPA_PLATFORM=offscreen $(BUILD)/stress/tests/stress/stress_saveall \
	    --kills $(STRESS_KILLS) $(STRESS_ARGS)

fuzz:
	@scripts/bootstrap fuzz
	cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzzers
	@set -e; for f in $(BUILD)/fuzz/fuzz/fuzz_*; do \
	    [ -f "$$f" ] && [ -x "$$f" ] || continue; name=$$(basename $$f); \
	    corpus=$(BUILD)/fuzz/corpus/$$name; mkdir -p $$corpus; \
	    seeds=fuzz/seeds/$${name#fuzz_}; [ -d $$seeds ] || seeds=; \
	    echo "== $$name for $(FUZZ_SECONDS) s"; \
	    "$$f" -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	        -print_final_stats=1 $$corpus $$seeds; done

# The gallery of skins in docs/skins/: Kelvaro started once per skin under Xvfb.
screenshots: build
	@scripts/bootstrap x11
	scripts/screenshots $(BUILD)/release/src/kelvaro docs/skins

format:
	@scripts/bootstrap format
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
