# The two everyday commands: `make run` starts the clock, `make test` passes every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench clean

# Only what building and running need; a tree already set up for the tests keeps its tests.
run:
	@tools/install-deps.sh run
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tarvello
	$(BUILD)/app/tarvello

test:
	@tools/install-deps.sh run test
	@$(CONFIGURE) -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	@tools/install-deps.sh run test
	@$(CONFIGURE) -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/run-bench

clean:
	rm -rf $(BUILD)
