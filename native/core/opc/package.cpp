/*
 * Indexes an opened archive as an Open Packaging Conventions package and serves its parts,
 * relationships, content types and defects. `from_bytes` and `open_path` refuse compound files,
 * then `from_archive` walks the entries once. Directories and the content types entry are set
 * aside, ".piece" entries are grouped by folder and become one part when their group is complete,
 * and every other entry becomes a part keyed by its lowercased name. All of this lives in a
 * `Shared` object that handles only read, apart from the content types and the full defect list,
 * which are each computed once on first request. Each handle keeps its own part and relationships
 * caches.
 */
#include "core/opc/package.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/base/lent_buffer.hpp"
#include "core/xml/utf16.hpp"

namespace velmora::core {

// Data shared by every handle of one package. After construction, the only writes are to the
// mutable members, each done at most once through its once flag.
struct Package::Shared {
    explicit Shared(Archive opened) : archive(std::move(opened)) {}

    Archive archive;
    std::vector<Part> parts;
    opc::NameIndex index;  // lowercased part name -> position in `parts`
    // The first entry whose lowercased name is "[content_types].xml"; later ones are skipped.
    std::optional<std::size_t> content_types_entry;
    PackageDefects facts;  // what indexing found; the rest is added in defects()

    mutable std::once_flag content_types_once;
    mutable ParsedContentTypes content_types;
    mutable std::once_flag defects_once;
    mutable PackageDefects defects;
};

namespace {

constexpr std::string_view content_types_name = "[Content_Types].xml";

// A piece of a part stored in pieces: "X/[N].piece" or "X/[N].last.piece".
struct PieceName {
    std::size_t folder_size;  // the length of X
    std::uint64_t number;
    bool last;
};

// Expects an already lowercased name. It needs a slash that is not the first byte, a file name of
// "[" digits "]" and then exactly ".piece" or ".last.piece". For example,
// "ppt/a.xml/[12].last.piece" gives folder_size 9, number 12 and last true.
std::optional<PieceName> parse_piece(std::string_view lowercased) {
    const std::size_t slash = lowercased.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    const std::string_view file = lowercased.substr(slash + 1);
    const std::size_t close = file.find(']');
    if (!file.starts_with('[') || close == std::string_view::npos) return std::nullopt;
    const std::string_view digits = file.substr(1, close - 1);
    const std::string_view rest = file.substr(close + 1);
    const bool last = rest == ".last.piece";
    if (!last && rest != ".piece") return std::nullopt;
    // "[0]" is accepted, but "[]", "[00]" and "[07]" are not, so each piece number has exactly one
    // spelling.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // An absurd number saturates: its group can never be complete.
        number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
    }
    return PieceName{slash, number, last};
}

// One accepted piece: its number, whether it was marked last, and its archive entry index.
struct Piece {
    std::uint64_t number;
    bool last;
    std::size_t entry;
};

struct PieceGroup {
    std::string name;  // the part name, spelled as first met
    std::vector<Piece> pieces;
};

// FNV-1a over bytes, so the hash of each prefix follows from the last.
class PrefixHash {
public:
    static std::uint64_t of(std::string_view text) {
        PrefixHash hash;
        for (char c : text) hash.add(c);
        return hash.value();
    }
    void add(char c) { state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull; }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0xCBF29CE484222325ull;
};

// Sorts the pieces so they can be read in order, then requires numbers 0 to n-1 with only the
// final one marked last. For example, {2 last, 0, 1} passes, while {0, 2 last} fails at 1 and a
// repeated 0 fails at the second copy. A group always holds at least one piece here.
bool complete(std::vector<Piece>& pieces) {
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.number < b.number; });
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].number != i || pieces[i].last != (i + 1 == pieces.size())) return false;
    return true;
}

// Every (longer, shorter) pair of parts where the shorter name and "/" begin
// the longer one, by the longer's lowercased name, then by prefix length.
// Each name's folder prefixes are hashed as the name is walked, so a name
// with many segments costs time linear in its length.
void add_derivable_pairs(const std::vector<Part>& parts,
                         std::vector<std::pair<std::string, std::string>>& derivable) {
    std::vector<std::string> lowercased;
    lowercased.reserve(parts.size());
    // A multimap because different names can share a hash; the string comparison at each hit
    // settles the match.
    std::unordered_multimap<std::uint64_t, std::size_t> by_hash;
    by_hash.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        lowercased.push_back(opc::ascii_lowercase(parts[i].name));
        by_hash.emplace(PrefixHash::of(lowercased.back()), i);
    }
    std::vector<std::size_t> order(parts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Walking the parts in lowercased order yields the pairs sorted by the longer name.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return lowercased[a] < lowercased[b]; });
    for (std::size_t i : order) {
        const std::string_view name = lowercased[i];
        PrefixHash prefix;
        // At each position, `prefix` holds the hash of name[0, at). Starting at 1 means the empty
        // prefix is never looked up. For "/a/b/c", the lookups are "/a" at 2 and then "/a/b" at 4,
        // so the shorter prefixes come first.
        if (!name.empty()) prefix.add(name[0]);
        for (std::size_t at = 1; at < name.size(); ++at) {
            if (name[at] == '/') {
                const auto [first, last] = by_hash.equal_range(prefix.value());
                for (auto candidate = first; candidate != last; ++candidate) {
                    if (candidate->second != i && lowercased[candidate->second] == name.substr(0, at))
                        derivable.emplace_back(parts[i].name, parts[candidate->second].name);
                }
            }
            prefix.add(name[at]);
        }
    }
}

// The bytes are replaced only when the converter returns a value; otherwise they stay as they
// were.
void transcode_utf16(Bytes& bytes) {
    if (auto utf8 = utf16_xml_to_utf8(as_chars(bytes))) bytes.assign(utf8->begin(), utf8->end());
}

}  // namespace

// Matching goes through `has`, so case is ignored. The returned name is the resolved spelling,
// which may differ from the stored part's spelling.
std::optional<std::string> existing_target(const Package& package, const opc::Relationships& rels,
                                           const opc::Relationship& relationship) {
    auto name = rels.resolve(relationship);
    if (!name || !package.has(*name)) return std::nullopt;
    return name;
}

bool is_compound_file(ByteView bytes) {
    static constexpr std::uint8_t signature[4] = {0xD0, 0xCF, 0x11, 0xE0};
    return bytes.size() >= 4 && std::equal(signature, signature + 4, bytes.begin());
}

Result<Package> Package::from_bytes(Bytes bytes, const InflateLimits& limits) {
    // The signature is checked before the archive is opened, so a legacy file never reaches zip
    // parsing.
    if (is_compound_file(bytes)) return fail(Error::compound_file());
    auto archive = Archive::open(std::make_shared<MemorySource>(std::move(bytes)));
    if (!archive) return fail(archive.error());
    archive->set_limits(limits);
    return from_archive(std::move(*archive));
}

Result<Package> Package::open_path(const std::string& path, const InflateLimits& limits) {
    auto source = FileSource::open(path);
    if (!source) return fail(source.error());
    // A legacy deck may embed OOXML objects whose archives would otherwise be
    // found inside it, so the compound-file signature is looked at first.
    if ((*source)->len() >= 4) {
        std::uint8_t head[4];
        // If reading the four signature bytes fails, that error is returned rather than trying the
        // archive.
        if (auto read = (*source)->read_at(0, head); !read) return fail(read.error());
        if (is_compound_file(head)) return fail(Error::compound_file());
    }
    auto archive = Archive::open(std::move(*source));
    if (!archive) return fail(archive.error());
    archive->set_limits(limits);
    return from_archive(std::move(*archive));
}

Package Package::from_archive(Archive archive) {
    auto shared = std::make_shared<Shared>(std::move(archive));
    PackageDefects& facts = shared->facts;
    std::vector<PieceGroup> groups;
    opc::NameIndex group_index;

    // Adds a part unless its lowercased name is taken; a differently spelled
    // clash is recorded as a collision.
    auto add_part = [&](Part part) {
        std::string key = opc::ascii_lowercase(part.name);
        // The first spelling wins. An exact repeat of the same name is dropped without being
        // recorded, because only a different spelling counts as a collision.
        const auto [existing, added] = shared->index.try_emplace(std::move(key), shared->parts.size());
        if (added) {
            shared->parts.push_back(std::move(part));
        } else if (shared->parts[existing->second].name != part.name) {
            facts.collisions.emplace_back(shared->parts[existing->second].name, std::move(part.name));
        }
    };

    const auto& entries = shared->archive.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name.ends_with('/')) {
            // Directory entries never become parts.
            facts.directories.push_back(name);
            continue;
        }
        const std::string lowercased = opc::ascii_lowercase(name);
        if (lowercased.ends_with(".piece")) {
            if (const auto piece = parse_piece(lowercased)) {
                // The key is lowercased but the stored name keeps the first spelling met. So
                // "A/[0].piece" and "a/[1].last.piece" form one group, named "/A".
                const std::string key = "/" + lowercased.substr(0, piece->folder_size);
                const auto [slot, added] = group_index.try_emplace(key, groups.size());
                if (added) groups.push_back({"/" + name.substr(0, piece->folder_size), {}});
                groups[slot->second].pieces.push_back({piece->number, piece->last, i});
                continue;
            }
        }
        if (lowercased == "[content_types].xml") {
            if (!shared->content_types_entry) {
                shared->content_types_entry = i;
                // Only the first spelling is compared; a later duplicate entry is skipped without
                // being recorded.
                if (name != content_types_name) facts.content_types_case = name;
            }
            continue;
        }
        add_part(Part{"/" + name, {}, i});
    }

    // Groups are added after all plain parts and in name order. A plain part therefore wins any
    // lowercased clash with an assembled part, and the resulting order does not depend on archive
    // order.
    std::sort(groups.begin(), groups.end(),
              [](const PieceGroup& a, const PieceGroup& b) { return a.name < b.name; });
    for (PieceGroup& group : groups) {
        if (!complete(group.pieces)) {
            // An incomplete group produces no part, and its entries appear nowhere else.
            facts.incomplete_pieces.push_back(group.name);
            continue;
        }
        // `entry` goes unused, since `first_entry()` and `read_stored` look at `pieces` whenever
        // it is non-empty.
        Part part{group.name, {}, 0};
        for (const Piece& piece : group.pieces) part.pieces.push_back(piece.entry);
        add_part(std::move(part));
    }
    facts.content_types_missing = !shared->content_types_entry;
    facts.directory_rebuilt = shared->archive.reconstructed();
    facts.truncated_entry = shared->archive.cut_entry();
    return Package(std::move(shared));
}

const Archive& Package::archive() const { return shared_->archive; }

const std::vector<Part>& Package::parts() const { return shared_->parts; }

std::optional<std::size_t> Package::part_index(std::string_view name) const {
    // Lookups lowercase the name, so any spelling of a part finds it.
    const auto found = shared_->index.find(opc::ascii_lowercase(name));
    if (found == shared_->index.end()) return std::nullopt;
    return found->second;
}

Status Package::read_stored(const Part& part, Bytes& out) const {
    const auto& entries = shared_->archive.entries();
    if (part.pieces.empty()) return shared_->archive.read(entries[part.entry], out);
    // Pieces are appended in sorted piece order. If a piece read fails, its status is returned and
    // `out` keeps the bytes of the earlier pieces.
    out.clear();
    Bytes piece;
    for (std::size_t entry : part.pieces) {
        if (auto read = shared_->archive.read(entries[entry], piece); !read) return read;
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return {};
}

Status Package::read_part_bytes(std::string_view name, Bytes& out) const {
    const auto index = part_index(name);
    if (!index) return fail(Error::missing_part(std::string(name)));
    return read_stored(shared_->parts[*index], out);
}

Status Package::read_part_into(std::string_view name, Bytes& out) const {
    if (auto read = read_part_bytes(name, out); !read) return read;
    transcode_utf16(out);
    return {};
}

Result<std::shared_ptr<const Bytes>> Package::read_part(std::string_view name) {
    const auto index = part_index(name);
    if (!index) return fail(Error::missing_part(std::string(name)));
    // The cache is keyed by part position, so differently cased names share one entry. A failed
    // read is never cached.
    if (const auto cached = part_cache_.find(*index); cached != part_cache_.end()) return cached->second;
    auto bytes = std::make_shared<Bytes>();
    if (auto read = read_stored(shared_->parts[*index], *bytes); !read) return fail(read.error());
    transcode_utf16(*bytes);
    part_cache_.emplace(*index, bytes);
    return std::shared_ptr<const Bytes>(std::move(bytes));
}

Result<std::shared_ptr<const opc::Relationships>> Package::rels(std::string_view source) {
    // The key is lowercased, so the first source spelling requested is the one stored in the
    // cached result.
    std::string key = opc::ascii_lowercase(source);
    if (const auto cached = rels_cache_.find(key); cached != rels_cache_.end()) return cached->second;
    const std::string rels_name = opc::rels_part_name(source);
    std::shared_ptr<const opc::Relationships> parsed;
    // A part without a relationships part gets an empty set carrying its source, and that empty
    // set is cached too. Read and parse failures are returned without being cached.
    if (!has(rels_name)) {
        auto empty = std::make_shared<opc::Relationships>();
        empty->source = source;
        parsed = std::move(empty);
    } else {
        LentBuffer bytes;
        if (auto read = read_part_into(rels_name, bytes.bytes()); !read) return fail(read.error());
        auto relationships = opc::Relationships::parse(std::string(source), as_chars(bytes.bytes()));
        if (!relationships)
            return fail(Error::xml(rels_name, relationships.error().offset, relationships.error().message));
        parsed = std::make_shared<const opc::Relationships>(std::move(*relationships));
    }
    rels_cache_.emplace(std::move(key), parsed);
    return parsed;
}

Result<std::optional<std::string>> Package::resolve(std::string_view source, std::string_view id) {
    auto relationships = rels(source);
    if (!relationships) return fail(relationships.error());
    const opc::Relationship* relationship = (*relationships)->get(id);
    // An unknown id gives an empty result rather than an error, as does an external relationship
    // through `resolve`.
    if (!relationship) return std::optional<std::string>();
    return (*relationships)->resolve(*relationship);
}

const ParsedContentTypes& Package::content_types() const {
    const Shared& shared = *shared_;
    // The outcome is kept even when reading or parsing fails, so a failure is never retried.
    // Without an entry, `types` stays empty and both error fields stay unset.
    std::call_once(shared.content_types_once, [&shared] {
        if (!shared.content_types_entry) return;
        Bytes bytes;
        const Entry& entry = shared.archive.entries()[*shared.content_types_entry];
        if (auto read = shared.archive.read(entry, bytes); !read) {
            // Only the text of a read error is kept, and `defects()` copies it.
            shared.content_types.read_error = read.error().to_string();
            return;
        }
        // The stream may be UTF-16 like any XML in the package.
        transcode_utf16(bytes);
        auto parsed = opc::ContentTypes::parse(as_chars(bytes));
        if (parsed)
            shared.content_types.types = std::move(*parsed);
        else
            shared.content_types.parse_error = parsed.error();
    });
    return shared.content_types;
}

std::optional<std::string_view> Package::content_type_of(std::string_view name) const {
    return content_types().types.content_type_of(name);
}

// The defects are computed once and hold both the indexing facts and the checks that are too
// costly to run on every open.
const PackageDefects& Package::defects() const {
    const Shared& shared = *shared_;
    // This is called before `call_once` so the content types errors already exist when they are
    // copied in.
    const ParsedContentTypes& types = content_types();
    std::call_once(shared.defects_once, [&shared, &types] {
        PackageDefects defects = shared.facts;
        for (const Part& part : shared.parts) {
            // Names are validated here rather than during indexing, so only callers that ask for
            // defects pay for it.
            if (auto valid = opc::validate_part_name(part.name); !valid)
                defects.invalid_names.emplace_back(part.name, valid.error());
        }
        add_derivable_pairs(shared.parts, defects.derivable);
        defects.content_types_error = types.parse_error;
        defects.content_types_unreadable = types.read_error;
        shared.defects = std::move(defects);
    });
    return shared.defects;
}

}  // namespace velmora::core
