# Tarku: make run (build and play), make test (build with sanitizers and run every test).
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
BENCH := build/bench

.PHONY: run build test test-build server shop bench fuzz deps clean

deps:
	@bash tools/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

run: build
	./$(RELEASE)/tarku $(ARGS)

server: build
	./$(RELEASE)/tarku --server $(ARGS)

shop: build
	./$(RELEASE)/tarku-shop $(ARGS)

test-build: deps
	@cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARKU_TESTS=ON -DTARKU_SANITIZE=ON -DTARKU_WERROR=ON > /dev/null
	@cmake --build $(TEST) -j $(JOBS)

test: test-build
	cd $(TEST) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DTARKU_BENCH=ON > /dev/null
	@cmake --build $(BENCH) -j $(JOBS)

fuzz: deps
	@cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARKU_FUZZ=ON > /dev/null
	@cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build
