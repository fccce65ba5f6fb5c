/*
 * Reads a picture named relative to a base folder. When confined, a path that escapes the folder
 * is refused before anything is read. After that, the path must name an existing regular file
 * within the cap, and the bytes must be a known format whose size reads or may be missing.
 */
#include "write/model/local_image.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "write/model/image.hpp"

namespace velmora::write {

namespace {

namespace fs = std::filesystem;

// Whether `file` lies below the folder `base` once ".", ".." and every
// link on either path are resolved (neither need exist).
bool lies_below(const fs::path& base, const fs::path& file) {
    std::error_code error;
    fs::path folder = fs::weakly_canonical(base, error);
    if (error) return false;
    const fs::path real = fs::weakly_canonical(file, error);
    if (error) return false;
    // A trailing separator leaves an empty last element that no file path matches. Dropping it
    // lets "pics/" hold "pics/a.png".
    if (folder.filename().empty()) folder = folder.parent_path();
    // The file lies below the folder only when every folder element prefixes its path. /a/b holds
    // /a/b/c.png but not /a/bc.png.
    const auto [rest, _] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    return rest == folder.end();
}

}  // namespace

std::expected<SharedBytes, std::string> read_local_image(std::string_view base, std::string_view path, bool confined) {
    const fs::path file = fs::path(base) / fs::path(path);
    // The check runs on the joined path, and an absolute path replaces base there, so it is judged
    // as given.
    if (confined && !lies_below(fs::path(base), file)) return std::unexpected("outside the Markdown's folder");
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status)) return std::unexpected("no such file");
    if (!fs::is_regular_file(status)) return std::unexpected("not a regular file");
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return std::unexpected("cannot be read");
    // The cap is checked before the buffer is allocated.
    if (size > max_local_image_bytes) return std::unexpected("larger than 64 MiB");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::unexpected("cannot be read");
    }
    const auto format = ImageFormat::sniff(bytes);
    // TIFF, and EMF or WMF files whose size does not read, pass on their format alone.
    const bool readable = format && (format->size_optional() || image::dimensions(bytes));
    if (!readable) return std::unexpected("not a PNG, JPEG, GIF, BMP, TIFF, EMF or WMF picture");
    return SharedBytes(std::move(bytes));
}

}  // namespace velmora::write
