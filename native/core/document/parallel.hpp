// Whole-deck work spread over worker threads: the worker cap, the number of
// cores the process may use, and the mapper that hands positions out one at
// a time and gives the results back in position order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/error.hpp"
#include "core/base/function_ref.hpp"

namespace velmora::core {

// The worker cap written in `text`: an unsigned decimal number with an
// optional '+', white space around it allowed. Anything else (invalid UTF-8,
// a sign other than a lone leading '+', a number beyond 64 bits) gives 0,
// which means one worker per core.
std::uint64_t parse_thread_cap(std::string_view text);

// The cap in VELMORA_THREADS; 0 when it is not set.
std::uint64_t threads_from_env();

// The CPU quota of a cgroup v2 `cpu.max` ("max 100000" or "quota period"),
// in whole cores rounded up; nothing when unlimited or unreadable.
std::optional<std::size_t> cgroup2_cpu_limit(std::string_view cpu_max);

// The same from cgroup v1's `cpu.cfs_quota_us` (-1: unlimited) and
// `cpu.cfs_period_us`.
std::optional<std::size_t> cgroup1_cpu_limit(std::string_view quota, std::string_view period);

// The process's own cgroup in /proc/self/cgroup's listing: its cgroup v2
// path ("0::/path"), and the path of the v1 hierarchy holding the cpu
// controller.
struct CgroupPaths {
    std::optional<std::string> unified;
    std::optional<std::string> cpu;

    bool operator==(const CgroupPaths&) const = default;
};
CgroupPaths cgroup_paths(std::string_view listing);

// The cores this process may run on: its affinity mask, bounded by the CPU
// quotas of its cgroup and the cgroup's ancestors; 1 when that cannot be
// determined.
std::size_t available_cores();

// The workers for `entries` positions under `cap`: a cap of 0 means one per
// available core, except for legacy decks, which stay on the calling thread
// unless a cap was asked for. Never more workers than entries.
std::size_t worker_count(std::uint64_t cap, bool legacy, std::size_t entries);

// The compressed slide XML that pays for one more worker in a whole-deck
// call. Below it, starting a thread and giving it a package handle of its
// own (whose caches start empty) cost more than the slides it would take.
// Over the corpus on two cores, timed deck by deck in alternating rounds of
// two seconds: a deck of 21 kB of compressed slide parts read 0.78 to 0.89
// times as fast on two workers as on one, one of 30 kB 0.97 to 1.0, and
// decks from 36 kB up 1.05 to 1.9 times. The faster a slide reads on one
// worker, the more slides a second worker needs to pay for itself.
inline constexpr std::uint64_t slide_bytes_per_worker = 32'000;

// `workers` cut to one more than `bytes` holds slide_bytes_per_worker.
std::size_t workers_paid_by(std::size_t workers, std::uint64_t bytes);

// Runs worker(0) ... worker(workers - 1): on the calling thread when there
// are fewer than two, otherwise each on a thread of its own, all started
// before the first is waited for, waited for in start order. An exception
// escaping a worker becomes the error of the call once every thread has
// finished (the first in start order: an allocation failure as out of
// memory, anything else as "worker failed: " and its text); a
// thread the system refuses to start gives "failed to spawn thread".
Status run_workers(std::size_t workers, FunctionRef<void(std::size_t worker)> worker);

// step(context, position) for every position below `count`, on up to
// `workers` threads, results in position order whatever the scheduling.
// Each worker makes its own context with make_context() on its own thread
// and then takes positions one at a time from a shared counter, so a slow
// position holds up no fixed share of the others. `order`, when given,
// lists every position once in the order they are handed out (the largest
// first balances the workers best). make_context and step are called from
// several threads at once. Fails as run_workers does.
template <class MakeContext, class Step,
          class Context = std::invoke_result_t<MakeContext&>,
          class Value = std::invoke_result_t<Step&, Context&, std::size_t>>
Result<std::vector<Value>> map_positions(std::size_t count, std::size_t workers,
                                         MakeContext make_context, Step step,
                                         std::span<const std::size_t> order = {}) {
    using Entry = std::pair<std::size_t, Value>;
    if (count == 0) return std::vector<Value>{};
    workers = std::min(workers, count);

    std::atomic<std::size_t> next{0};
    std::vector<std::vector<Entry>> lists(std::max<std::size_t>(workers, 1));
    const Status run = run_workers(workers, [&](std::size_t worker) {
        Context context = make_context();
        // Filled locally, so no two workers write next to each other per position.
        std::vector<Entry> list;
        for (std::size_t taken; (taken = next.fetch_add(1)) < count;) {
            const std::size_t position = order.empty() ? taken : order[taken];
            list.emplace_back(position, step(context, position));
        }
        lists[worker] = std::move(list);
    });
    if (!run) return fail(run.error());

    std::vector<Entry> joined;
    joined.reserve(count);
    for (auto& list : lists) std::ranges::move(list, std::back_inserter(joined));
    std::ranges::stable_sort(joined, {}, &Entry::first);

    std::vector<Value> results;
    results.reserve(count);
    for (auto& entry : joined) results.push_back(std::move(entry.second));
    return results;
}

}  // namespace velmora::core
