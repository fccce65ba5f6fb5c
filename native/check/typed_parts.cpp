// PresentationML rules on every part typed as a PresentationML or DrawingML
// part: its root element, the identifiers and relationship references inside
// it, and the relationships the slide family must or must not have.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/limits.hpp"
#include "core/model/content_type.hpp"
#include "core/model/rel_kind.hpp"
#include "core/xml/mc.hpp"
#include "presentationml.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

using core::RelKind;
using core::opc::Relationship;
using core::opc::Relationships;
using core::xml::Event;
using core::xml::Reader;
using core::xml::XmlStatus;

// Compared with a part's full content type, parameters included, when a master's p:sldLayoutId
// target is checked for PML017.
constexpr std::string_view slide_layout_type =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
// PML008 reports any p:sldLayoutId/@id below this value; an id equal to it passes.
constexpr std::uint32_t smallest_layout_id = 2147483648;

// The root element a typed part must have: a namespace id and a local name, matched with Event
// name's is().
struct ExpectedRoot {
    std::uint16_t ns;
    std::string_view local;

    // Only for messages: any namespace other than presentationml is printed with the "a:" prefix.
    std::string qualified() const {
        return (ns == core::xml::presentationml ? "p:" : "a:") + std::string(local);
    }
};

struct TypedRoot {
    std::string_view content_type;
    ExpectedRoot root;
};

// Content type to root lookup, scanned in order with case ignored; the main presentation type is
// not listed here because expected_root tests it first through is_presentation_main.
constexpr TypedRoot typed_roots[] = {
    {"application/vnd.openxmlformats-officedocument.presentationml.slide+xml", {core::xml::presentationml, "sld"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml",
     {core::xml::presentationml, "sldLayout"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml",
     {core::xml::presentationml, "sldMaster"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml", {core::xml::presentationml, "notes"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml",
     {core::xml::presentationml, "notesMaster"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml",
     {core::xml::presentationml, "handoutMaster"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.presProps+xml",
     {core::xml::presentationml, "presentationPr"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml", {core::xml::presentationml, "viewPr"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml", {core::xml::drawingml, "tblStyleLst"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
     {core::xml::presentationml, "cmAuthorLst"}},
    {"application/vnd.openxmlformats-officedocument.presentationml.comments+xml", {core::xml::presentationml, "cmLst"}},
    {"application/vnd.openxmlformats-officedocument.theme+xml", {core::xml::drawingml, "theme"}},
};

// Local names of the roots whose parts must not carry the package-level relationship kinds below
// (PML023).
constexpr std::string_view slide_family[] = {"sld", "notes", "sldLayout", "sldMaster", "notesMaster", "handoutMaster"};

// Package-level kinds a slide-family part has no business relating to.
constexpr RelKind foreign_kinds[] = {RelKind::OfficeDocument,     RelKind::PresProps,      RelKind::ViewProps,
                                     RelKind::TableStyles,        RelKind::CoreProperties, RelKind::ExtendedProperties,
                                     RelKind::CustomProperties};

// Parameters and spaces are dropped before matching, so
// "application/vnd.openxmlformats-officedocument.presentationml.slide+xml; x=1" still yields
// p:sld; no content type, or one not in the table, gives nullopt and the part is not checked.
std::optional<ExpectedRoot> expected_root(std::optional<std::string_view> content_type) {
    if (!content_type) return std::nullopt;
    const std::string_view essence = content_type_essence(*content_type);
    if (core::content_type::is_presentation_main(essence)) return ExpectedRoot{core::xml::presentationml, "presentation"};
    for (const TypedRoot& typed : typed_roots) {
        if (same_ignoring_case(essence, typed.content_type)) return typed.root;
    }
    return std::nullopt;
}

// The namespace is tested as well, so a drawingml root never counts as slide family.
bool is_slide_family(const ExpectedRoot& root) {
    return root.ns == core::xml::presentationml && std::ranges::find(slide_family, root.local) != std::end(slide_family);
}

// A p:sldLayoutId of a master: its relationship id and its id, where it is.
struct LayoutEntry {
    // Absent when the element has no r:id; the r:id is later resolved for PML017.
    std::optional<std::string> rel_id;
    // Absent when id is missing or does not parse as an unsigned 32-bit number; such entries are
    // skipped by PML008.
    std::optional<std::uint32_t> id;
    // Byte offset of the p:sldLayoutId start element, used as the finding's location.
    std::size_t offset;
};

// One walk over the elements below a part's root, gathering what the rules
// need and the findings made on the way.
class ElementWalk {
public:
    // `rels` is null when the part's relationships could not be read; every non-empty r: attribute
    // then gets PML020.
    ElementWalk(std::string part, const Relationships* rels) : part_(std::move(part)), rels_(rels) {}

    // Descends with markup compatibility applied, as far as the reading side
    // does: elements nested deeper than its cap are skipped unexamined.
    XmlStatus walk_children(Reader& reader) {
        // Each child is visited before the depth test, so an element at the cap is still checked
        // while everything below it is skipped.
        return core::xml::children_inner(reader, [this](Reader& inner, const Event& start) -> XmlStatus {
            visit(inner, start);
            if (inner.depth() >= core::max_nesting_depth) return {};
            // The counter is raised before descending and lowered after, so it equals the number
            // of p:oleObj ancestors of whatever element is being visited.
            const bool object = start.name.is(core::xml::presentationml, "oleObj");
            objects_open_ += object;
            auto walked = walk_children(inner);
            objects_open_ -= object;
            return walked;
        });
    }

    // Mutable so the caller can move the findings into the sink.
    std::vector<Finding>& findings() { return findings_; }
    const std::vector<LayoutEntry>& layouts() const { return layouts_; }

private:
    // Every element below the root passes through here; the root itself is never visited, so its
    // own r: attributes are not checked.
    void visit(const Reader& reader, const Event& start) {
        if (start.name.is(core::xml::presentationml, "sldLayoutId")) remember_layout(reader, start);
        // An embedded object's preview picture repeats its frame's id, or
        // carries 0 in every object: it is a picture of the object, no shape.
        if (start.name.is(core::xml::presentationml, "cNvPr") && objects_open_ == 0) check_shape_id(reader, start);
        check_relationship_references(reader, start);
    }

    void remember_layout(const Reader& reader, const Event& start) {
        // The r:id is taken from the relationships namespace and the id from the unqualified
        // attribute; a value that does not parse leaves id empty.
        layouts_.push_back({core::present_attr(core::rel_attr(reader, start, "id")),
                            core::plain_attr(reader, start, "id").and_then(core::parse_u32), start.offset});
    }

    void check_shape_id(const Reader& reader, const Event& start) {
        const auto id = core::plain_attr(reader, start, "id").and_then(core::parse_u32);
        if (!id) return;
        // try_emplace keeps the first offset: cNvPr id 5 at byte 120 and again at byte 480 gives
        // "repeats the id at byte 120", located at byte 480. A missing or non-numeric id is
        // ignored.
        const auto [first, added] = shape_ids_.try_emplace(*id, start.offset);
        if (!added)
            add(PML019, "cNvPr/@id " + std::to_string(*id) + " repeats the id at byte " + std::to_string(first->second),
                start.offset);
    }

    // Any attribute in the relationships namespace counts as a reference, whatever its local name;
    // values are unescaped before lookup, and empty ones are skipped.
    void check_relationship_references(const Reader& reader, const Event& start) {
        for (const core::xml::Attr& attr : reader.attrs(start)) {
            if (attr.name.ns != core::xml::relationships) continue;
            const std::string value = core::xml::unescape_attr(attr.value);
            if (value.empty() || (rels_ && rels_->get(value))) continue;
            add(PML020, "r:" + std::string(attr.name.local()) + " = " + value + " names no relationship of this part",
                start.offset);
        }
    }

    // Findings are gathered here rather than pushed, and the caller forwards them in walk order.
    void add(const Rule& rule, std::string message, std::size_t offset) {
        findings_.push_back(Finding(rule, std::move(message)).in_part(part_).at(byte_location(offset)));
    }

    std::string part_;
    const Relationships* rels_;
    std::unordered_map<std::uint32_t, std::size_t> shape_ids_;
    std::size_t objects_open_ = 0;  // p:oleObj elements around the current one
    std::vector<LayoutEntry> layouts_;
    std::vector<Finding> findings_;
};

// One typed part, read up to its root, with its relationships when readable.
class TypedPartCheck {
public:
    // `name` is held by reference, so the string must outlive the check; check_typed_parts passes
    // the package's own part name to a temporary.
    TypedPartCheck(core::Package& package, Sink& sink, const std::string& name, ExpectedRoot expected)
        : package_(package), sink_(sink), name_(name), expected_(expected) {}

    // A part with no root reports nothing here. A wrong root is reported but checking continues.
    // drawingml parts, table styles and themes, stop after the root check, so they get no element
    // or relationship rules.
    void run(std::string_view text) {
        Reader reader(text);
        const auto root = read_root(reader);
        if (!root) return;
        if (!root->name.is(expected_.ns, expected_.local))
            sink_.push(Finding(PML014, "root element is " + root->name.qualified() + ", expected " +
                                           expected_.qualified())
                           .in_part(name_));
        if (expected_.ns == core::xml::drawingml) return;
        const auto rels = package_.rels(name_);
        const Relationships* relationships = rels ? rels->get() : nullptr;
        ElementWalk walk(name_, relationships);
        static_cast<void>(walk.walk_children(reader));  // a broken part is XML001's to report
        for (Finding& finding : walk.findings()) sink_.push(std::move(finding));
        // PML008 needs only the walk, so it runs even when the relationships could not be read.
        check_layout_ids(walk.layouts());
        if (relationships) check_relationships(*relationships, walk.layouts());
    }

private:
    // Without an offset the finding names only the part.
    void push(const Rule& rule, std::string message, std::optional<std::size_t> offset = std::nullopt) {
        Finding finding = Finding(rule, std::move(message)).in_part(name_);
        if (offset) finding = std::move(finding).at(byte_location(*offset));
        sink_.push(std::move(finding));
    }

    // An id of 256 gives "sldLayoutId/@id is 256"; entries whose id was absent or unparsable are
    // skipped.
    void check_layout_ids(const std::vector<LayoutEntry>& layouts) {
        for (const LayoutEntry& layout : layouts) {
            if (layout.id && *layout.id < smallest_layout_id)
                push(PML008, "sldLayoutId/@id is " + std::to_string(*layout.id), layout.offset);
        }
    }

    // A relationship's kind comes from its Type through rel_kind_of; one match is enough.
    bool has_kind(const Relationships& rels, RelKind kind) const {
        return std::ranges::any_of(rels.relationships,
                                   [&](const Relationship& r) { return core::rel_kind_of(r.type) == kind; });
    }

    // Each root is checked for its own required kind: a slide for a layout, a notes slide for a
    // notes master, a layout for a master; a master instead has its layout list checked.
    void check_relationships(const Relationships& rels, const std::vector<LayoutEntry>& layouts) {
        const std::string_view root = expected_.local;
        if (root == "sld" && !has_kind(rels, RelKind::SlideLayout))
            push(PML015, "slide has no slideLayout relationship");
        if (root == "notes" && !has_kind(rels, RelKind::NotesMaster))
            push(PML018, "notes slide has no notesMaster relationship");
        if (root == "sldLayout" && !has_kind(rels, RelKind::SlideMaster))
            push(PML016, "slide layout has no slideMaster relationship");
        if (root == "sldMaster") check_layout_targets(rels, layouts);
        if (is_slide_family(expected_)) check_foreign_relationships(rels);
    }

    // Entries without r:id are skipped. An r:id that names no relationship, or whose target does
    // not exist, gets PML017 at the entry's byte; an existing target with another content type
    // gets PML017 in the target part. A target with no content type is not reported.
    void check_layout_targets(const Relationships& rels, const std::vector<LayoutEntry>& layouts) {
        for (const LayoutEntry& layout : layouts) {
            if (!layout.rel_id) continue;
            const Relationship* relationship = rels.get(*layout.rel_id);
            const auto target = relationship ? existing_target(package_, rels, *relationship) : std::nullopt;
            if (!target) {
                push(PML017, "sldLayoutId r:id " + *layout.rel_id + " does not resolve to a part", layout.offset);
                continue;
            }
            const auto content_type = package_.content_type_of(*target);
            if (content_type && !same_ignoring_case(*content_type, slide_layout_type))
                sink_.push(Finding(PML017, "sldLayoutId target has content type " + std::string(*content_type))
                               .in_part(*target));
        }
    }

    // Each relationship of a foreign kind gets its own PML023, placed in the part's relationships
    // part with no byte location.
    void check_foreign_relationships(const Relationships& rels) {
        const std::string rels_name = core::opc::rels_part_name(name_);
        for (const Relationship& relationship : rels.relationships) {
            if (std::ranges::find(foreign_kinds, core::rel_kind_of(relationship.type)) == std::end(foreign_kinds))
                continue;
            sink_.push(Finding(PML023, "relationship " + relationship.id + " has type " + relationship.type)
                           .in_part(rels_name));
        }
    }

    core::Package& package_;
    Sink& sink_;
    const std::string& name_;
    const ExpectedRoot expected_;
};

}  // namespace

// Parts with an unknown content type, or whose bytes cannot be read, are skipped and not counted;
// count_part is called only for parts that are actually checked.
void check_typed_parts(core::Package& package, Sink& sink) {
    for (const core::Part& part : package.parts()) {
        const auto expected = expected_root(package.content_type_of(part.name));
        if (!expected) continue;
        const auto bytes = package.read_part(part.name);
        if (!bytes) continue;
        sink.count_part();
        TypedPartCheck(package, sink, part.name, *expected).run(core::as_chars(**bytes));
    }
}

}  // namespace velmora::check
