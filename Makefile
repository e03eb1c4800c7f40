# Quorvelin: `make run` prices on the default data, `make test` runs every test twice
# (a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build), then the fuzz
# targets once over their seed corpus.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build build-asan run test test-normal test-asan test-fuzz-corpus install fuzz bench format clean

all: build

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVELIN_SANITIZE=ON \
	  -DQUORVELIN_BENCH=OFF $(CMAKE_FLAGS)

build: build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

run: build
	./build/quorvelin

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The fuzz targets built with clang and run once over their committed corpus.
test-fuzz-corpus:
	$(MAKE) -C fuzz corpus

test: test-normal test-asan test-fuzz-corpus

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX),)

fuzz:
	$(MAKE) -C fuzz run

bench: build
	sh bench/run.sh

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
