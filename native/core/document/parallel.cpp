#include "core/document/parallel.hpp"

#include <sched.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "core/base/limits.hpp"
#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

// The whole of `text` as an unsigned decimal number; no sign accepted.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::size_t> quota_cores(std::uint64_t quota, std::uint64_t period) {
    if (period == 0) return std::nullopt;
    return std::max<std::uint64_t>(quota / period + (quota % period != 0), 1);
}

// A control file's contents, up to a size no such file reaches.
std::optional<std::string> read_control_file(const std::string& path, std::size_t most = 256) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string contents(most, '\0');
    contents.resize(std::fread(contents.data(), 1, contents.size(), file));
    std::fclose(file);
    return contents;
}

// The quota of one cgroup directory: cgroup v2's cpu.max, else v1's pair.
std::optional<std::size_t> directory_cpu_limit(const std::string& directory, bool unified) {
    if (unified) {
        const auto cpu_max = read_control_file(directory + "/cpu.max");
        return cpu_max ? cgroup2_cpu_limit(*cpu_max) : std::nullopt;
    }
    const auto quota = read_control_file(directory + "/cpu.cfs_quota_us");
    const auto period = read_control_file(directory + "/cpu.cfs_period_us");
    return quota && period ? cgroup1_cpu_limit(*quota, *period) : std::nullopt;
}

// The tightest quota of a cgroup and its ancestors up to the mount root.
std::optional<std::size_t> nested_cpu_limit(const std::string& mount, std::string_view path, bool unified) {
    std::optional<std::size_t> limit;
    for (std::size_t depth = 0; depth <= max_nesting_depth; ++depth) {
        if (const auto own = directory_cpu_limit(mount + std::string(path), unified))
            limit = limit ? std::min(*limit, *own) : *own;
        if (path.empty() || path == "/") break;
        path = path.substr(0, path.rfind('/'));
    }
    return limit;
}

// The quota of the process's own cgroup (the mount root inside a
// container), under either cgroup version.
std::optional<std::size_t> cgroup_cpu_limit() {
    const auto listing = read_control_file("/proc/self/cgroup", 1 << 16);
    const CgroupPaths paths = listing ? cgroup_paths(*listing) : CgroupPaths{};
    if (auto limit = nested_cpu_limit("/sys/fs/cgroup", paths.unified.value_or("/"), true)) return limit;
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
        if (auto limit = nested_cpu_limit(mount, paths.cpu.value_or("/"), false)) return limit;
    return std::nullopt;
}

std::size_t affinity_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();  // more CPUs than a cpu_set_t holds; 0 when unknown
}

// Runs `body`, returning what escaped it.
std::exception_ptr capture(FunctionRef<void()> body) {
    try {
        body();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

Error worker_failure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return Error::out_of_memory();
    } catch (const std::exception& e) {
        return Error::message(std::string("worker failed: ") + e.what());
    } catch (...) {
        return Error::message("worker failed");
    }
}

}  // namespace

std::uint64_t parse_thread_cap(std::string_view text) {
    // Invalid UTF-8 could not be a number anyway; refusing it first keeps a
    // stray byte from decoding as white space.
    if (utf8_lossy(text) != text) return 0;
    std::string_view digits = trim_white_space(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    return parse_unsigned(digits).value_or(0);
}

std::uint64_t threads_from_env() {
    const char* value = std::getenv("VELMORA_THREADS");
    return value == nullptr ? 0 : parse_thread_cap(value);
}

std::optional<std::size_t> cgroup2_cpu_limit(std::string_view cpu_max) {
    const std::size_t space = cpu_max.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto quota = parse_unsigned(cpu_max.substr(0, space));  // "max" is no number: unlimited
    const auto period = parse_unsigned(trim_white_space(cpu_max.substr(space + 1)));
    if (!quota || !period) return std::nullopt;
    return quota_cores(*quota, *period);
}

std::optional<std::size_t> cgroup1_cpu_limit(std::string_view quota, std::string_view period) {
    const auto quota_us = parse_unsigned(trim_white_space(quota));  // -1 is no unsigned number: unlimited
    const auto period_us = parse_unsigned(trim_white_space(period));
    if (!quota_us || !period_us) return std::nullopt;
    return quota_cores(*quota_us, *period_us);
}

CgroupPaths cgroup_paths(std::string_view listing) {
    CgroupPaths paths;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        const std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view{} : listing.substr(end + 1);
        // hierarchy-id:controllers:path
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (!path.starts_with('/')) continue;
        if (line.substr(0, first) == "0" && controllers.empty()) {
            paths.unified = std::string(path);
            continue;
        }
        for (std::string_view rest = controllers; !rest.empty();) {
            const std::size_t comma = rest.find(',');
            if (rest.substr(0, comma) == "cpu") paths.cpu = std::string(path);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    return paths;
}

std::size_t available_cores() {
    std::size_t cores = affinity_cores();
    if (const auto limit = cgroup_cpu_limit()) cores = cores == 0 ? *limit : std::min(cores, *limit);
    return std::max<std::size_t>(cores, 1);
}

std::size_t worker_count(std::uint64_t cap, bool legacy, std::size_t entries) {
    // One entry or none needs no worker count, nor the reads of /proc and /sys it costs.
    if (entries < 2) return entries;
    const std::uint64_t workers = cap != 0 ? cap : legacy ? 1 : available_cores();
    return static_cast<std::size_t>(std::min<std::uint64_t>(workers, entries));
}

std::size_t workers_paid_by(std::size_t workers, std::uint64_t bytes) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(workers, 1 + bytes / slide_bytes_per_worker));
}

Status run_workers(std::size_t workers, FunctionRef<void(std::size_t worker)> worker) {
    if (workers < 2) {
        if (const auto failure = capture([&] { worker(0); })) return fail(worker_failure(failure));
        return {};
    }
    // Each thread writes only its own slot; joining orders that write
    // before the read below.
    std::vector<std::exception_ptr> failures(workers);
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    bool spawned = true;
    for (std::size_t i = 0; i < workers && spawned; ++i) {
        try {
            threads.emplace_back([&failures, worker, i] { failures[i] = capture([&] { worker(i); }); });
        } catch (const std::system_error&) {
            spawned = false;  // the threads already started still run to the end
        }
    }
    for (auto& thread : threads) thread.join();
    if (!spawned) return fail(Error::message("failed to spawn thread"));
    for (const auto& failure : failures)
        if (failure) return fail(worker_failure(failure));
    return {};
}

}  // namespace velmora::core
