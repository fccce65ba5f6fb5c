#include "write/save/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace velmora::write {

namespace {

// Links followed before a path is taken for a loop, as the kernel does.
constexpr int most_links = 40;

std::string system_error(int errnum) {
    char buffer[256];
    return strerror_r(errnum, buffer, sizeof buffer);
}

std::unexpected<Error> io_failure(int errnum) { return fail(Error::io(system_error(errnum))); }

// The whole of `bytes` into `fd`, however the system splits the writes.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A device, a FIFO or a terminal takes the bytes as a stream; it is never
// replaced by a file of the same name.
Result<void> write_stream(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return io_failure(errno);
    if (!write_all(fd, bytes)) {
        const int errnum = errno;
        ::close(fd);
        return io_failure(errnum);
    }
    if (::close(fd) != 0 && errno != EINTR) return io_failure(errno);
    return {};
}

// The file a path names once every symbolic link on it is followed: the
// existing file itself, or, where the last link dangles, the file it names.
Result<std::string> followed(const std::string& path) {
    std::string current = path;
    for (int links = 0; links < most_links; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT) return current;
            return io_failure(errno);
        }
        if (!S_ISLNK(status.st_mode)) {
            std::unique_ptr<char, decltype(&std::free)> real(::realpath(current.c_str(), nullptr), &std::free);
            if (!real) return io_failure(errno);
            return std::string(real.get());
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(current.c_str(), target.data(), target.size());
        if (size < 0) return io_failure(errno);
        target.resize(static_cast<std::size_t>(size));
        if (target.empty() || target.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) target.insert(0, current, 0, slash + 1);
        }
        current = std::move(target);
    }
    return io_failure(ELOOP);
}

// A new file beside `path`, renamed over it once whole, so that a failed
// save leaves any existing file as it was. An existing file's mode is kept,
// and its owner where the process may set it; a new file gets the usual
// permissions (the process's umask applies).
Result<void> replace(const std::string& path, const struct stat* existing, std::span<const std::uint8_t> bytes) {
    static std::atomic<unsigned> saves{0};
    std::string temporary;
    int fd = -1;
    const mode_t mode = existing ? 0600 : 0666;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".velmora-" + std::to_string(::getpid()) + "-" + std::to_string(saves++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return io_failure(errno);
    const auto give_up = [&](int errnum) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return io_failure(errnum);
    };
    if (existing) {
        // Setting the owner may clear set-id bits, so the mode comes after
        // it; an owner the process may not give is left as it is.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 && errno != EPERM) return give_up(errno);
        if (::fchmod(fd, existing->st_mode & 07777) != 0) return give_up(errno);
    }
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) return give_up(errno);
    if (::close(fd) != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return io_failure(errnum);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return io_failure(errnum);
    }
    return {};
}

}  // namespace

Result<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.find('\0') != std::string::npos) return fail(Error::io("path contains a NUL character"));
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return io_failure(EISDIR);
        if (!S_ISREG(status.st_mode)) return write_stream(path, bytes);
    } else if (errno != ENOENT) {
        return io_failure(errno);
    }
    const bool exists = S_ISREG(status.st_mode);
    auto target = followed(path);
    if (!target) return std::unexpected(std::move(target.error()));
    return replace(*target, exists ? &status : nullptr, bytes);
}

}  // namespace velmora::write
