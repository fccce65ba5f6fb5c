/*
 * Tests for the parallel helpers. They cover parsing a thread cap from text and from
 * VELMORA_THREADS, reading a core limit from cgroup v1 and v2 files and from the affinity mask,
 * and choosing a worker count. They also cover running work through map_positions and run_workers.
 * map_positions takes a position count, a worker count, a factory that makes one context per
 * worker, a function of context and position, and an optional hand-out order. The tests check the
 * order of results, which thread made and used each context, how errors are reported, and that
 * positions are handed out one at a time.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/document/parallel.hpp"

namespace velmora::core {
namespace {

// The largest cap, which appears written out in digits in the cases below.
constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();

// Only an optional plus sign and decimal digits, surrounded by ASCII or Unicode white space, count
// as a cap. A minus sign, a value past 64 bits, any other character, or invalid UTF-8 all give 0,
// just as "0" does.
TEST(ParallelCap, ParsesAnOptionallySignedNumberWithinWhiteSpace) {
    const struct {
        std::string_view text;
        std::uint64_t cap;
    } cases[] = {
        {"4", 4},
        {" 4 ", 4},
        {"+4", 4},
        {"\t 16\n", 16},
        {"\u00a0" "8\u3000", 8},  // Unicode white space too
        {"0", 0},
        {"18446744073709551615", kMax},
        {"18446744073709551616", 0},  // beyond 64 bits
        {"99999999999999999999999", 0},
        {"-1", 0},
        {"-0", 0},
        {"four", 0},
        {"1.5", 0},
        {"4x", 0},
        {"4 4", 0},
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"-", 0},
        {"++4", 0},
        {"+-4", 0},
        {"+ 4", 0},
        {" 4\x85", 0},  // a stray byte, not U+0085
        {"\xff", 0},
    };
    // The text is quoted in the failure message so that cases differing only in white space can be
    // told apart.
    for (const auto& c : cases) EXPECT_EQ(parse_thread_cap(c.text), c.cap) << '"' << c.text << '"';
}

TEST(ParallelCap, ReadsTheEnvironment) {
    // The current value is saved so it can be restored at the end; unset, empty and unparsable
    // values must all give 0.
    const char* saved = std::getenv("VELMORA_THREADS");
    const std::string previous = saved ? saved : "";
    ::unsetenv("VELMORA_THREADS");
    EXPECT_EQ(threads_from_env(), 0u);
    ::setenv("VELMORA_THREADS", " 4 ", 1);
    EXPECT_EQ(threads_from_env(), 4u);
    ::setenv("VELMORA_THREADS", "\xff" "4", 1);
    EXPECT_EQ(threads_from_env(), 0u);
    ::setenv("VELMORA_THREADS", "", 1);
    EXPECT_EQ(threads_from_env(), 0u);
    if (saved) ::setenv("VELMORA_THREADS", previous.c_str(), 1);
    else ::unsetenv("VELMORA_THREADS");
}

// cpu.max holds a quota and a period, and their ratio is rounded up to whole cores with a minimum
// of one. For example, 150000/100000 gives 2 and 0/100000 gives 1. The word max, a zero period, or
// malformed text gives no limit.
TEST(ParallelCores, Cgroup2QuotaInWholeCores) {
    const struct {
        std::string_view cpu_max;
        std::optional<std::size_t> cores;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"1 100000", 1},
        {"0 100000", 1},
        {"100000 0", std::nullopt},
        {"100000", std::nullopt},
        {"", std::nullopt},
        {"x 100000", std::nullopt},
        {"100000 y", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cgroup2_cpu_limit(c.cpu_max), c.cores) << c.cpu_max;
}

// The same rounding applies, with quota and period in separate files: 250000/100000 gives 3 and
// 10000/100000 gives 1. A quota of -1, a zero period, or an empty file gives no limit.
TEST(ParallelCores, Cgroup1QuotaInWholeCores) {
    const struct {
        std::string_view quota, period;
        std::optional<std::size_t> cores;
    } cases[] = {
        {"-1\n", "100000\n", std::nullopt},
        {"200000\n", "100000\n", 2},
        {"250000", "100000", 3},
        {"10000", "100000", 1},
        {"100000", "0", std::nullopt},
        {"", "100000", std::nullopt},
        {"100000", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cgroup1_cpu_limit(c.quota, c.period), c.cores) << c.quota << '/' << c.period;
}

// The 0:: line gives the v2 path, and a line whose controller list includes cpu gives the v1 path,
// in either order such as cpuacct,cpu. A line for cpuset alone, or malformed lines, give nothing.
TEST(ParallelCores, OwnCgroupFromTheListing) {
    const struct {
        const char* listing;
        CgroupPaths paths;
    } cases[] = {
        {"0::/system.slice/run-1.scope\n", {"/system.slice/run-1.scope", std::nullopt}},
        {"0::/\n", {"/", std::nullopt}},
        {"12:memory:/a\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/b\n0::/c\n", {"/c", "/docker/abc"}},
        {"3:cpuacct,cpu:/x", {std::nullopt, "/x"}},
        {"2:cpuset:/y\n", {}},
        {"garbage\n0:: no slash\n:\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cgroup_paths(c.listing), c.paths) << c.listing;
}

// available_cores must give at least one and no more than the CPUs in the calling thread's
// affinity mask.
TEST(ParallelCores, AvailableCoresWithinTheAffinityMask) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const std::size_t cores = available_cores();
    EXPECT_GE(cores, 1u);
    EXPECT_LE(cores, static_cast<std::size_t>(CPU_COUNT(&set)));
}

// The worker count never exceeds the entries, so zero or one entry gives that many workers. A cap
// of 0 gives as many as the cores allow for ordinary work but one for legacy work. A nonzero cap
// limits both kinds.
TEST(ParallelWorkers, CapLegacyAndEntries) {
    const std::size_t cores = available_cores();
    const struct {
        std::uint64_t cap;
        bool legacy;
        std::size_t entries, workers;
    } cases[] = {
        {0, false, 1, 1},
        {8, false, 1, 1},
        {kMax, false, 1, 1},
        {1, false, 50, 1},
        {8, false, 3, 3},
        {kMax, false, 5, 5},
        {0, false, 1000, std::min<std::size_t>(cores, 1000)},
        {0, true, 10, 1},
        {4, true, 10, 4},
        {4, true, 2, 2},
        {0, false, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(worker_count(c.cap, c.legacy, c.entries), c.workers)
            << c.cap << ' ' << c.legacy << ' ' << c.entries;
}

// A context that knows the thread that made it and counts itself.
struct Counted {
    // Set when the factory builds the context, so a test can tell which thread built it.
    std::thread::id owner = std::this_thread::get_id();
    std::atomic<int>* alive;
    explicit Counted(std::atomic<int>& count) : alive(&count) { ++*alive; }
    // Declaring the copy constructor also removes the implicit move, so each context must be built
    // in place. That keeps the alive count exact: one increment per construction and one decrement
    // per destruction.
    Counted(const Counted&) = delete;
    ~Counted() { --*alive; }
};

// Gives each position a distinct label, scrambled so that a result in the wrong slot shows up.
// Since 7919 and 1000 share no factor, the 200 labels used here all differ; position 1, for
// instance, gives slide 919.
std::string label(std::size_t position) { return "slide " + std::to_string(position * 7919 % 1000); }

TEST(ParallelMap, ResultsInPositionOrderWhateverTheWorkers) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 200; ++i) expected.push_back(label(i));
    // Zero and one worker run on the calling thread, while two and eight run in parallel; in every
    // case the results must come back in position order.
    for (const std::size_t workers : {0, 1, 2, 8}) {
        const auto results = map_positions(
            200, workers, [] { return 0; }, [](int&, std::size_t position) { return label(position); });
        ASSERT_TRUE(results) << results.error().to_string();
        EXPECT_EQ(*results, expected) << workers << " workers";
    }
}

// The order vector sets the sequence in which positions are handed out. With one worker that is
// exactly the sequence of calls. With more workers, only the set of positions taken is checked,
// and results are still indexed by position.
TEST(ParallelMap, PositionsHandedOutInTheOrderGivenResultsInPositionOrder) {
    const std::vector<std::size_t> order = {3, 0, 4, 1, 2};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < order.size(); ++i) expected.push_back(label(i));
    for (const std::size_t workers : {1, 2, 8}) {
        std::mutex lock;
        std::vector<std::size_t> taken;
        const auto results = map_positions(
            order.size(), workers, [] { return 0; },
            [&](int&, std::size_t position) {
                const std::lock_guard hold(lock);
                taken.push_back(position);
                return label(position);
            },
            order);
        ASSERT_TRUE(results) << results.error().to_string();
        EXPECT_EQ(*results, expected) << workers << " workers";
        if (workers == 1) {
            EXPECT_EQ(taken, order);
        }
        std::ranges::sort(taken);
        EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4})) << workers << " workers";
    }
}

// When there is nothing to map, the context factory is never called, even though four workers are
// asked for.
TEST(ParallelMap, NothingToMapMakesNoContext) {
    int made = 0;
    const auto results = map_positions(0, 4, [&] { return ++made; }, [](int&, std::size_t) { return 1; });
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->empty());
    EXPECT_EQ(made, 0);
}

// With zero or one worker, one context is made on the caller's thread and positions 0 to 19 run in
// sequence on that thread. The context is destroyed before the call returns.
TEST(ParallelMap, FewerThanTwoWorkersRunInOrderOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    for (const std::size_t workers : {0, 1}) {
        std::atomic<int> alive = 0;
        int made = 0;
        std::vector<std::size_t> order;
        const auto results = map_positions(
            20, workers,
            [&] {
                ++made;
                return Counted(alive);
            },
            [&](Counted& context, std::size_t position) {
                order.push_back(position);
                return context.owner == caller && std::this_thread::get_id() == caller;
            });
        ASSERT_TRUE(results);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(alive, 0);
        for (const bool here : *results) EXPECT_TRUE(here);
        ASSERT_EQ(order.size(), 20u);
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    }
}

// With two or more workers, each worker thread builds exactly one context, and every call runs on
// the thread that built its context, never on the caller's thread.
TEST(ParallelMap, OneContextPerWorkerMadeAndUsedOnItsThread) {
    const auto caller = std::this_thread::get_id();
    for (const std::size_t workers : {2, 3, 8}) {
        std::atomic<int> alive = 0;
        std::atomic<int> made = 0;
        const auto results = map_positions(
            200, workers,
            [&] {
                ++made;
                return Counted(alive);
            },
            [&](Counted& context, std::size_t) {
                return context.owner == std::this_thread::get_id() && context.owner != caller;
            });
        ASSERT_TRUE(results);
        EXPECT_EQ(made, static_cast<int>(workers));
        EXPECT_EQ(alive, 0);
        for (const bool own_thread : *results) EXPECT_TRUE(own_thread);
    }
}

// Eight workers are asked for but there are only three positions, so only three contexts are made.
TEST(ParallelMap, NeverMoreWorkersThanPositions) {
    std::atomic<int> made = 0;
    const auto results = map_positions(3, 8, [&] { return ++made; }, [](int&, std::size_t p) { return p; });
    ASSERT_TRUE(results);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(*results, (std::vector<std::size_t>{0, 1, 2}));
}

// A throw at position 5 becomes a worker failed error carrying the exception text. The call
// returns only after every worker has finished and dropped its context.
TEST(ParallelMap, AFailingWorkerFailsTheCallOnceAllHaveFinished) {
    for (const std::size_t workers : {1, 4}) {
        std::atomic<int> alive = 0;
        std::atomic<int> done = 0;
        const auto results = map_positions(
            200, workers, [&] { return Counted(alive); },
            [&](Counted&, std::size_t position) {
                if (position == 5) throw std::runtime_error("broken invariant");
                ++done;
                return position;
            });
        ASSERT_FALSE(results);
        EXPECT_EQ(results.error(), Error::message("worker failed: broken invariant"));
        EXPECT_EQ(alive, 0);  // every worker has finished and dropped its context
        // The failing worker stops; the others take every remaining position.
        if (workers > 1) {
            EXPECT_EQ(done, 199);
        }
    }
}

// The second call to the factory throws, which fails the whole call, yet all four factory calls
// still happen, one per worker.
TEST(ParallelMap, AFailingContextFailsTheCall) {
    std::atomic<int> made = 0;
    const auto results = map_positions(
        50, 4,
        [&] {
            if (++made == 2) throw std::runtime_error("no copy");
            return 0;
        },
        [](int&, std::size_t p) { return p; });
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error(), Error::message("worker failed: no copy"));
    EXPECT_EQ(made, 4);
}

// A throw of something that is not a std::exception gives only the bare message worker failed.
TEST(ParallelMap, AnythingThrownFailsTheCall) {
    const auto results = map_positions(
        8, 8, [] { return 0; },
        [](int&, std::size_t) -> int { throw 7; });  // not a std::exception
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error(), Error::message("worker failed"));
}

// Out of memory is an error of its own on the calling thread or a worker,
// so that it is reported as every other allocation failure is.
TEST(ParallelMap, AllocationFailureIsOutOfMemory) {
    for (const std::size_t workers : {1, 3}) {
        const auto results = map_positions(
            8, workers, [] { return 0; }, [](int&, std::size_t) -> int { throw std::bad_alloc(); });
        ASSERT_FALSE(results);
        EXPECT_EQ(results.error(), Error::out_of_memory()) << workers;
        EXPECT_EQ(results.error().to_string(), "out of memory");
    }
}

TEST(ParallelWorkersRun, FirstFailureInStartOrder) {
    // Worker 3 may well fail first; worker 1 is waited for first.
    const Status run = run_workers(4, [](std::size_t worker) {
        if (worker >= 1) throw std::runtime_error("worker " + std::to_string(worker));
    });
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), Error::message("worker failed: worker 1"));
}

// Each worker index from 0 to 5 is passed exactly once, and each slot is touched by its own worker
// only.
TEST(ParallelWorkersRun, EveryWorkerRunsOnce) {
    std::vector<int> runs(6);  // one slot per worker: no sharing
    ASSERT_TRUE(run_workers(runs.size(), [&](std::size_t worker) { ++runs[worker]; }));
    EXPECT_EQ(runs, std::vector<int>(6, 1));
}

TEST(ParallelMap, ASlowPositionHoldsUpNoOtherPosition) {
    // Position 0 waits until every other position is done, which only works
    // when positions are handed out one at a time.
    constexpr std::size_t count = 200;
    std::atomic<std::size_t> others_done = 0;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    const auto results = map_positions(
        count, 4, [] { return 0; },
        [&](int&, std::size_t position) {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            // Every position other than 0 only counts itself and finishes at once.
            if (position != 0) {
                ++others_done;
                return true;
            }
            // The 30-second deadline keeps a wrong implementation from hanging the test; if it
            // passes, false is returned and the check at the end fails.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (others_done < count - 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return others_done == count - 1;
        });
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->front());
    // Position 0 holds one thread busy, so at least one other thread must have taken the remaining
    // positions.
    EXPECT_GE(threads.size(), 2u);
}

}  // namespace
}  // namespace velmora::core
