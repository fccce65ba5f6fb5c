/*
 * Builds compound-file images for tests from slash-separated stream paths and their bytes.
 * directory_tree turns the paths into storages and streams and links each storage's children into
 * a balanced tree. place_short_streams packs streams below the cutoff into the mini stream.
 * compound_image then sizes the FAT and DIFAT, hands out sector numbers in one fixed order, chains
 * them and writes every sector. The returned CompoundImage records each entry's path and chain and
 * where every table sits, so tests can patch single fields later through its set and append
 * methods.
 */
#include "compound_builder.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

#include "core/base/utf8.hpp"
#include "fixtures.hpp"

namespace velmora::testing {
namespace {

constexpr std::uint8_t storage_type = 1, stream_type = 2, root_type = 5;
constexpr std::uint32_t mini_sector_size = 64;

// A directory entry under construction. units is the UTF-16 name used for sorting and the length
// limit, and data points at the caller's bytes, for streams only. link_siblings fills left, right
// and child, with no_sector meaning none.
struct Node {
    std::string name;  // UTF-8
    std::u16string units;
    std::uint8_t type = storage_type;
    const Bytes* data = nullptr;
    std::vector<std::uint32_t> children;
    std::uint32_t left = no_sector, right = no_sector, child = no_sector;
};

std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [c, length] = core::decode_code_point(utf8, i);
        i += length;
        // Code points above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    // Past 31 units the 64-byte name field of directory_entry would have no room left for a
    // terminator.
    if (out.size() > 31) throw std::invalid_argument("compound entry name longer than 31 units");
    return out;
}

// Sibling order: shorter names first, then by code units with ASCII upper-cased.
bool sibling_less(const std::u16string& a, const std::u16string& b) {
    // Z sorts before ab for being shorter, and abc before ABD since C < D; only a to z are folded.
    if (a.size() != b.size()) return a.size() < b.size();
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// Links sorted siblings as a balanced binary tree and returns its top.
std::uint32_t link_siblings(std::vector<Node>& nodes, std::span<const std::uint32_t> sorted) {
    if (sorted.empty()) return no_sector;
    // The middle (size / 2) becomes the top, so [a, b, c, d] puts c on top, b with a below it on
    // the left, and d on the right.
    const std::size_t middle = sorted.size() / 2;
    Node& top = nodes[sorted[middle]];
    top.left = link_siblings(nodes, sorted.first(middle));
    top.right = link_siblings(nodes, sorted.subspan(middle + 1));
    return sorted[middle];
}

// The directory tree: the root first, then entries in the order their paths
// first appear, parents before children.
std::vector<Node> directory_tree(const std::vector<CompoundStream>& streams, std::vector<std::string>& paths) {
    std::vector<Node> nodes{{.name = "Root Entry", .units = u"Root Entry", .type = root_type}};
    paths = {""};
    for (const CompoundStream& stream : streams) {
        std::uint32_t parent = 0;
        std::size_t from = 0;
        // A segment whose exact UTF-8 name is already among the parent's children is reused, so
        // A/x and A/y share one storage A.
        while (from < stream.path.size()) {
            const std::size_t slash = std::min(stream.path.find('/', from), stream.path.size());
            const std::string name = stream.path.substr(from, slash - from);
            const bool last = slash == stream.path.size();
            from = slash + 1;
            const auto& siblings = nodes[parent].children;
            const auto found = std::find_if(siblings.begin(), siblings.end(),
                                            [&](std::uint32_t i) { return nodes[i].name == name; });
            if (found != siblings.end()) {
                parent = *found;
                continue;
            }
            const auto index = static_cast<std::uint32_t>(nodes.size());
            // Only the final segment can be a stream, and only when the item isn't marked storage;
            // data points into streams, which must outlive the nodes.
            const bool is_stream = last && !stream.storage;
            nodes.push_back({.name = name, .units = utf16(name), .type = is_stream ? stream_type : storage_type,
                             .data = is_stream ? &stream.data : nullptr});
            // Each new entry records the path up to its own segment, so A/B/c records A, A/B and
            // A/B/c, and the root's path is empty.
            paths.push_back(stream.path.substr(0, slash));
            nodes[parent].children.push_back(index);
            parent = index;
        }
    }
    // Children are linked only after every path is read, since a later path can add a sibling that
    // changes the order.
    for (Node& node : nodes) {
        std::vector<std::uint32_t> sorted = node.children;
        std::sort(sorted.begin(), sorted.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return sibling_less(nodes[a].units, nodes[b].units); });
        node.child = link_siblings(nodes, sorted);
    }
    return nodes;
}

std::uint32_t first_or_end(const std::vector<std::uint32_t>& chain) {
    return chain.empty() ? end_of_chain : chain.front();
}

// Rounds up: 100 bytes in 64-byte units take 2, and 0 bytes take none.
std::size_t sectors_for(std::size_t length, std::uint32_t unit) { return (length + unit - 1) / unit; }

// The next `count` numbers from `next`.
std::vector<std::uint32_t> take(std::uint32_t& next, std::size_t count) {
    std::vector<std::uint32_t> chain(count);
    // With next 3 and count 2 this gives {3, 4} and leaves next at 5.
    for (std::uint32_t& sector : chain) sector = next++;
    return chain;
}

void link(std::vector<std::uint32_t>& table, const std::vector<std::uint32_t>& chain) {
    // table must already cover every number in chain.
    for (std::size_t i = 0; i < chain.size(); ++i) table[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : end_of_chain;
}

// Lays out the streams shorter than `cutoff` in the mini stream, each from a
// fresh mini sector, recording their chains; returns the mini stream.
Bytes place_short_streams(const std::vector<Node>& nodes, std::uint32_t cutoff, CompoundImage& image,
                          std::vector<std::uint32_t>& mini_fat) {
    Bytes mini_stream;
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Bytes* data = nodes[i].data;
        // Empty streams get no chain at all; streams at or above the cutoff go to ordinary
        // sectors.
        if (!data || data->empty() || data->size() >= cutoff) continue;
        image.entries[i].mini = true;
        image.entries[i].chain = take(next, sectors_for(data->size(), mini_sector_size));
        mini_fat.resize(next);
        link(mini_fat, image.entries[i].chain);
        mini_stream.insert(mini_stream.end(), data->begin(), data->end());
        // The padding makes each stream start on a fresh mini sector: a 100-byte stream takes
        // sectors 0 and 1 and pads to 128 bytes, so a following 10-byte stream takes sector 2.
        mini_stream.resize(std::size_t{next} * mini_sector_size);
    }
    return mini_stream;
}

// The directory's records, padded with unused ones to whole sectors.
Bytes directory_bytes(const std::vector<Node>& nodes, const CompoundImage& image, std::uint64_t mini_stream_size) {
    Bytes out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        // The root's size is the mini stream length; storages get start and size 0, and an empty
        // stream starts at end_of_chain.
        const std::uint64_t size = i == 0 ? mini_stream_size : node.data ? node.data->size() : 0;
        const std::uint32_t start = node.type == storage_type ? 0 : first_or_end(image.entries[i].chain);
        const Bytes record = directory_entry(node.name, node.type, node.left, node.right, node.child, start, size);
        out.insert(out.end(), record.begin(), record.end());
    }
    // Records are 128 bytes, so with 512-byte sectors the directory is padded to a multiple of
    // four records.
    while (out.size() % image.sector_size) {
        const Bytes unused = directory_entry("", 0);
        out.insert(out.end(), unused.begin(), unused.end());
    }
    return out;
}

// Produces 512 bytes: 76 bytes of fixed fields and counts, then 109 FAT slots, of which only the
// first in_header are filled. The directory sector count is nonzero only for major version 4.
Bytes header(const CompoundLayout& layout, std::uint16_t shift, const CompoundImage& image, std::size_t in_header) {
    Bytes out = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.resize(24);  // zero class id
    put16(out, 0x3E);
    put16(out, layout.major_version);
    put16(out, 0xFFFE);
    put16(out, shift);
    put16(out, 6);
    out.resize(40);
    put32(out, layout.major_version == 4 ? static_cast<std::uint32_t>(image.directory_sectors.size()) : 0);
    put32(out, static_cast<std::uint32_t>(image.fat_sectors.size()));
    put32(out, image.directory_sectors.front());
    put32(out, 0);
    put32(out, layout.mini_stream_cutoff);
    put32(out, first_or_end(image.mini_fat_sectors));
    put32(out, static_cast<std::uint32_t>(image.mini_fat_sectors.size()));
    put32(out, first_or_end(image.difat_sectors));
    put32(out, static_cast<std::uint32_t>(image.difat_sectors.size()));
    for (std::size_t i = 0; i < 109; ++i)
        put32(out, i < in_header && i < image.fat_sectors.size() ? image.fat_sectors[i] : no_sector);
    return out;
}

}  // namespace

// A 128-byte record: the name padded to 64 bytes, then its byte length counting a terminator (Root
// Entry gives 22, an empty name 0). After that come type, colour, the three links, zeros up to
// byte 116, the start sector and the 64-bit size.
Bytes directory_entry(std::string_view name, std::uint8_t type, std::uint32_t left, std::uint32_t right,
                      std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    const std::u16string units = utf16(name);
    Bytes out;
    for (const char16_t unit : units) put16(out, unit);
    out.resize(64);
    put16(out, units.empty() ? 0 : static_cast<std::uint16_t>((units.size() + 1) * 2));
    out.push_back(type);
    out.push_back(1);  // black
    put32(out, left);
    put32(out, right);
    put32(out, child);
    out.resize(116);  // class id, state bits, times
    put32(out, start);
    put64(out, size);
    return out;
}

Bytes sector_of(const std::vector<std::uint32_t>& values) {
    Bytes out;
    for (const std::uint32_t value : values) put32(out, value);
    return out;
}

CompoundImage compound_image(const std::vector<CompoundStream>& streams, const CompoundLayout& layout) {
    // A nonzero sector_shift wins; otherwise sectors are 4096 bytes for major version 4 and 512
    // otherwise. per is the count of 32-bit entries per sector, 128 at 512 bytes.
    const std::uint16_t shift = layout.sector_shift ? layout.sector_shift : layout.major_version == 4 ? 12 : 9;
    CompoundImage image;
    image.sector_size = 1u << shift;
    const std::uint32_t ss = image.sector_size, per = ss / 4;
    const std::size_t in_header = std::min<std::size_t>(layout.header_difat, 109);

    std::vector<std::string> paths;
    const std::vector<Node> nodes = directory_tree(streams, paths);
    image.entries.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) image.entries[i].path = paths[i];

    std::vector<std::uint32_t> mini_fat;
    const Bytes mini_stream = place_short_streams(nodes, layout.mini_stream_cutoff, image, mini_fat);
    // Padding with no_sector lets the mini FAT be written as whole sectors.
    mini_fat.resize(sectors_for(mini_fat.size(), per) * per, no_sector);
    std::size_t big_sectors = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].data && !image.entries[i].mini) big_sectors += sectors_for(nodes[i].data->size(), ss);

    const std::size_t directory_length = nodes.size() * 128;
    const std::size_t content = sectors_for(directory_length, ss) + sectors_for(mini_fat.size() * 4, ss) +
                                sectors_for(mini_stream.size(), ss) + big_sectors;
    // Enough FAT sectors for every sector, the FAT's and the DIFAT's own included.
    std::size_t fat_count = 1, difat_count = 0;
    // FAT and DIFAT sectors need FAT entries of their own, so fat_count rises until all fit. At
    // 512 bytes with 300 content sectors and 109 header slots: 128 < 301, 256 < 302, 384 >= 303
    // gives 3. A DIFAT sector lists per - 1 FAT sectors.
    for (;; ++fat_count) {
        difat_count = fat_count > in_header ? sectors_for(fat_count - in_header, per - 1) : 0;
        if (fat_count * per >= content + fat_count + difat_count) break;
    }

    // Order: FAT, DIFAT, directory, mini FAT, the mini stream as the root's chain, then each large
    // stream in directory order.
    std::uint32_t next = 0;
    image.fat_sectors = take(next, fat_count);
    image.difat_sectors = take(next, difat_count);
    image.directory_sectors = take(next, sectors_for(directory_length, ss));
    image.mini_fat_sectors = take(next, sectors_for(mini_fat.size() * 4, ss));
    image.entries[0].chain = take(next, sectors_for(mini_stream.size(), ss));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].data && !image.entries[i].mini)
            image.entries[i].chain = take(next, sectors_for(nodes[i].data->size(), ss));

    std::vector<std::uint32_t> fat(fat_count * per, no_sector);
    for (const std::uint32_t sector : image.fat_sectors) fat[sector] = fat_sector;
    for (const std::uint32_t sector : image.difat_sectors) fat[sector] = difat_sector;
    link(fat, image.directory_sectors);
    link(fat, image.mini_fat_sectors);
    // This links the root's mini stream chain too, since its entry is never marked mini; unused
    // FAT entries stay no_sector.
    for (const CompoundImage::Placed& placed : image.entries)
        if (!placed.mini) link(fat, placed.chain);

    image.bytes = header(layout, shift, image, in_header);
    // The header is padded to one full sector slot, so with 4096-byte sectors sector 0 starts at
    // byte 4096.
    image.bytes.resize(std::size_t{ss} * (1 + next));
    const auto write = [&](const std::vector<std::uint32_t>& chain, core::ByteView data) {
        for (std::size_t k = 0; k < chain.size(); ++k) {
            // The last sector of a chain takes only what is left of data and keeps zeros after it.
            const std::size_t from = k * ss, length = std::min<std::size_t>(ss, data.size() - from);
            std::memcpy(image.bytes.data() + image.sector_offset(chain[k]), data.data() + from, length);
        }
    };
    write(image.fat_sectors, sector_of(fat));
    // Each DIFAT sector lists the next FAT sectors and ends with the next DIFAT sector.
    for (std::size_t d = 0; d < difat_count; ++d) {
        std::vector<std::uint32_t> entries(per, no_sector);
        for (std::size_t k = 0; k + 1 < per; ++k) {
            // DIFAT sector d continues where the header and the earlier DIFAT sectors stopped:
            // with per 128 and 109 header slots, sector 0 lists FAT sectors 109 to 235.
            const std::size_t listed = in_header + d * (per - 1) + k;
            if (listed < fat_count) entries[k] = image.fat_sectors[listed];
        }
        // The last word links to the next DIFAT sector, or is end_of_chain for the last one.
        entries.back() = d + 1 < difat_count ? image.difat_sectors[d + 1] : end_of_chain;
        write({image.difat_sectors[d]}, sector_of(entries));
    }
    write(image.directory_sectors, directory_bytes(nodes, image, mini_stream.size()));
    write(image.mini_fat_sectors, sector_of(mini_fat));
    write(image.entries[0].chain, mini_stream);
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].data && !image.entries[i].mini) write(image.entries[i].chain, *nodes[i].data);
    return image;
}

Bytes build_compound(const std::vector<CompoundStream>& streams, const CompoundLayout& layout) {
    return compound_image(streams, layout).bytes;
}

// Paths are those recorded by directory_tree, e.g. empty for the root; index_of throws
// std::out_of_range for an unknown one.
const CompoundImage::Placed& CompoundImage::entry(std::string_view path) const { return entries[index_of(path)]; }

std::uint32_t CompoundImage::index_of(std::string_view path) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path) return static_cast<std::uint32_t>(i);
    throw std::out_of_range("no compound entry " + std::string(path));
}

std::size_t CompoundImage::sector_offset(std::uint32_t sector) const {
    // The header takes the first slot, so with 512-byte sectors sector 0 starts at byte 512.
    return (std::size_t{sector} + 1) * sector_size;
}

std::size_t CompoundImage::entry_offset(std::uint32_t index) const {
    const std::uint32_t per = sector_size / 128;
    // With 512-byte sectors, entry 5 is 128 bytes into the second directory sector; at() throws
    // past the last one.
    return sector_offset(directory_sectors.at(index / per)) + std::size_t{index % per} * 128;
}

void CompoundImage::set32(std::size_t offset, std::uint32_t value) {
    // Refuses any write that would run past the image; the 4 bytes are written in the order put32
    // produces.
    if (offset + 4 > bytes.size()) throw std::out_of_range("compound edit past the end");
    Bytes le;
    put32(le, value);
    std::memcpy(bytes.data() + offset, le.data(), 4);
}

void CompoundImage::set_entry32(std::uint32_t index, std::size_t field, std::uint32_t value) {
    // field is a byte offset inside the 128-byte record, such as compound_entry::size.
    set32(entry_offset(index) + field, value);
}

void CompoundImage::set_entry_size(std::uint32_t index, std::uint64_t size) {
    // The 64-bit size is written as two 32-bit halves, low half first.
    set_entry32(index, compound_entry::size, static_cast<std::uint32_t>(size));
    set_entry32(index, compound_entry::size + 4, static_cast<std::uint32_t>(size >> 32));
}

void CompoundImage::set_fat(std::uint32_t sector, std::uint32_t next) {
    const std::uint32_t per = sector_size / 4;
    // Sector 130 with per 128 is word 2 of the second FAT sector; numbers past the recorded FAT
    // sectors throw.
    set32(sector_offset(fat_sectors.at(sector / per)) + std::size_t{sector % per} * 4, next);
}

void CompoundImage::set_mini_fat(std::uint32_t mini_sector, std::uint32_t next) {
    const std::uint32_t per = sector_size / 4;
    // Same layout as set_fat, but the words live in the mini FAT sectors.
    set32(sector_offset(mini_fat_sectors.at(mini_sector / per)) + std::size_t{mini_sector % per} * 4, next);
}

std::uint32_t CompoundImage::append_sector(core::ByteView contents) {
    // Returns the new sector's number, e.g. 4 for a header plus four 512-byte sectors; contents
    // are cut to one sector and zero-padded, and no FAT entry is set, so set_fat must link it.
    const auto sector = static_cast<std::uint32_t>(bytes.size() / sector_size - 1);
    bytes.insert(bytes.end(), contents.begin(), contents.begin() + std::min<std::size_t>(contents.size(), sector_size));
    bytes.resize(sector_offset(sector + 1));
    return sector;
}

}  // namespace velmora::testing
