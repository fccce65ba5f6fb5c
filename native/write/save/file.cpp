#include "write/save/file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora::write {

namespace {

std::string system_error(int errnum) {
    char buffer[256];
    return strerror_r(errnum, buffer, sizeof buffer);
}

}  // namespace

Result<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A new file of its own beside the target, with the usual permissions
    // (the process's umask applies).
    static std::atomic<unsigned> saves{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".velmora-" + std::to_string(::getpid()) + "-" + std::to_string(saves++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(Error::io(system_error(errno)));
    const auto give_up = [&](int errnum) {
        ::unlink(temporary.c_str());
        return fail(Error::io(system_error(errnum)));
    };
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int errnum = n < 0 ? errno : EIO;
            ::close(fd);
            return give_up(errnum);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int errnum = errno;
        ::close(fd);
        return give_up(errnum);
    }
    if (::close(fd) != 0) return give_up(errno);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return give_up(errno);
    return {};
}

}  // namespace velmora::write
