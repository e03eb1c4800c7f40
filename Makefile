# Quorvelin: `make run` prices on the default data, `make test` runs every test twice
# (a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build), the batch and
# driver tests under ThreadSanitizer, then the fuzz targets once over their seed corpus.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build build-asan run test test-normal test-asan test-fuzz-corpus install fuzz bench format clean
.PHONY: build-tsan test-tsan

all: build

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVELIN_SANITIZE=ON \
	  -DQUORVELIN_BENCH=OFF $(CMAKE_FLAGS)

# ThreadSanitizer: only the test binary, of the batch and driver tests (the threaded paths).
build-tsan/build.ninja:
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVELIN_TSAN=ON \
	  -DQUORVELIN_BENCH=OFF $(CMAKE_FLAGS)

build: build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

build-tsan: build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS) --target quorvelin_tests

run: build
	./build/quorvelin

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# A data race anywhere a test reaches (the price command's threads included) fails the run.
test-tsan: build-tsan
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The fuzz targets built with clang and run once over their committed corpus.
test-fuzz-corpus:
	$(MAKE) -C fuzz corpus

test: test-normal test-asan test-tsan test-fuzz-corpus

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX),)

fuzz:
	$(MAKE) -C fuzz run

bench: build
	sh bench/run.sh

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
