// PresentationML rules on the presentation part: its lists of slides and
// masters, its sizes and the relationships those lists name.
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/model/presentation.hpp"
#include "core/model/rel_kind.hpp"
#include "presentationml.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

using core::RelKind;
using core::opc::Relationship;
using core::opc::Relationships;

// Compared ignoring case with the slide target's declared content type.
constexpr std::string_view slide_type = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
// Inclusive bounds applied separately to sldSz cx and cy.
constexpr std::int64_t smallest_slide_side = 914400;
constexpr std::int64_t largest_slide_side = 51206400;
// Slide ids must lie in [256, 2147483647]. Master ids must be at least 2147483648, so the two
// ranges cannot overlap.
constexpr std::uint32_t smallest_slide_id = 256;
constexpr std::uint32_t largest_slide_id = 2147483647;
constexpr std::uint32_t smallest_master_id = 2147483648;

// What a master list entry's relationship must lead to.
struct MasterTarget {
    std::string_view label;
    RelKind kind;
    std::string_view content_type;
};

constexpr MasterTarget slide_master{"sldMasterId", RelKind::SlideMaster,
                                    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"};
constexpr MasterTarget notes_master{"notesMasterId", RelKind::NotesMaster,
                                    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml"};
constexpr MasterTarget handout_master{"handoutMasterId", RelKind::HandoutMaster,
                                      "application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml"};

// The aspect ratio each named slide size type stands for.
std::optional<double> ratio_of_size_type(std::string_view type) {
    if (type == "screen4x3") return 4.0 / 3.0;
    if (type == "screen16x9") return 16.0 / 9.0;
    if (type == "screen16x10") return 16.0 / 10.0;
    return std::nullopt;
}

// The presentation part P, parsed, with its relationships.
class PresentationPartCheck {
public:
    PresentationPartCheck(core::Package& package, Sink& sink, std::string name, const core::Presentation& presentation,
                          const Relationships& rels)
        : package_(package), sink_(sink), name_(std::move(name)), presentation_(presentation), rels_(rels) {}

    void run() {
        report_parse_warnings();
        report_missing_elements();
        check_presentation_properties();
        check_slide_size();
        check_slide_entries();
        check_master_entries();
        check_notes_and_handout_masters();
    }

private:
    // Every finding from push lands on the presentation part. A location is added only when one is
    // given.
    void push(const Rule& rule, std::string message, std::optional<std::string> location = std::nullopt) {
        Finding finding = Finding(rule, std::move(message)).in_part(name_);
        if (location) finding = std::move(finding).at(std::move(*location));
        sink_.push(std::move(finding));
    }

    void report_parse_warnings() {
        // Parser warnings are reported as PML006, each at its byte offset.
        for (const auto& [text, offset] : presentation_.warnings) push(PML006, text, byte_location(offset));
    }

    void report_missing_elements() {
        if (presentation_.masters.empty()) push(PML002, "sldMasterIdLst lists no slide master");
        if (presentation_.slides.empty()) push(PML022, "the presentation has no slides");
        if (!presentation_.has_notes_size_element) push(PML012, "notesSz is missing");
    }

    void check_presentation_properties() {
        // Counts presProps relationships whose target exists. Zero or more than one trips PML003,
        // e.g. "2 presProps relationship(s)".
        std::size_t count = 0;
        for (const Relationship& relationship : rels_.relationships) {
            if (core::rel_kind_of(relationship.type) == RelKind::PresProps &&
                existing_target(package_, rels_, relationship))
                ++count;
        }
        if (count != 1) push(PML003, std::to_string(count) + " presProps relationship(s)");
    }

    void check_slide_size() {
        if (!presentation_.slide_size) return;
        const core::Extent size = *presentation_.slide_size;
        // Each side is checked on its own, so a too-small cx of 100 gives "sldSz/@cx is 100" even
        // when cy is fine.
        for (const auto& [attribute, value] : {std::pair{"cx", size.cx}, std::pair{"cy", size.cy}}) {
            if (value < smallest_slide_side || value > largest_slide_side)
                push(PML010, "sldSz/@" + std::string(attribute) + " is " + std::to_string(value));
        }
        // A missing type becomes "", which ratio_of_size_type rejects, so no ratio check runs.
        const std::string type = presentation_.slide_size_type.value_or("");
        const auto expected = ratio_of_size_type(type);
        if (!expected) return;
        // A cy below 2 divides by 1 so a zero height cannot divide by zero. For example,
        // 9144000:6858000 gives 1.3333, within 0.01 of screen4x3.
        const double ratio = static_cast<double>(size.cx) / static_cast<double>(size.cy < 2 ? 1 : size.cy);
        if (std::abs(ratio - *expected) > 0.01)
            push(PML011, "sldSz/@type is " + type + " but cx:cy is " + std::to_string(size.cx) + ":" +
                             std::to_string(size.cy));
    }

    void check_slide_entries() {
        // Maps each id to the byte offset of the first sldId using it, so a repeat can cite it.
        std::unordered_map<std::uint32_t, std::size_t> first_offsets;
        for (const core::SlideId& entry : presentation_.slides) {
            const std::string location = byte_location(entry.offset);
            if (entry.id) {
                const std::uint32_t id = *entry.id;
                if (id < smallest_slide_id || id > largest_slide_id)
                    push(PML004, "sldId/@id is " + std::to_string(id), location);
                // try_emplace keeps the first offset. A later duplicate gets added == false and is
                // PML005.
                const auto [first, added] = first_offsets.try_emplace(id, entry.offset);
                if (!added)
                    push(PML005, "sldId/@id " + std::to_string(id) + " repeats the id at byte " +
                                     std::to_string(first->second), location);
            } else {
                // An sldId without a numeric id still has its relationship target checked below.
                push(PML004, "sldId has no numeric id", location);
            }
            check_slide_target(entry.rel_id, location);
        }
    }

    void check_slide_target(const std::string& rel_id, const std::string& location) {
        // Looked up by r:id. A null result means the presentation has no relationship with that
        // id.
        const Relationship* relationship = rels_.get(rel_id);
        if (!relationship) {
            push(PML006, "sldId r:id " + rel_id + " is not a relationship of the presentation", location);
            return;
        }
        const auto target = existing_target(package_, rels_, *relationship);
        if (!target) {
            push(PML006, "sldId r:id " + rel_id + " targets " + relationship->target + ", which does not exist",
                 location);
            return;
        }
        // A type mismatch lands on the presentation part. A content-type mismatch lands on the
        // target part.
        if (core::rel_kind_of(relationship->type) != RelKind::Slide)
            push(PML007, "relationship " + rel_id + " is not of the slide type", location);
        const auto content_type = package_.content_type_of(*target);
        // A target with no content type is left to the content-type rules.
        if (content_type && !same_ignoring_case(*content_type, slide_type))
            sink_.push(Finding(PML007, "content type is " + std::string(*content_type)).in_part(*target));
    }

    void check_master_entries() {
        std::unordered_map<std::uint32_t, std::size_t> first_offsets;
        for (const core::MasterId& entry : presentation_.masters) {
            const std::string location = byte_location(entry.offset);
            if (entry.id) {
                const std::uint32_t id = *entry.id;
                // Only the lower bound applies. An entry without an id gets no PML008 finding,
                // unlike sldId.
                if (id < smallest_master_id) push(PML008, "sldMasterId/@id is " + std::to_string(id), location);
                const auto [first, added] = first_offsets.try_emplace(id, entry.offset);
                if (!added)
                    push(PML009, "sldMasterId/@id " + std::to_string(id) + " repeats the id at byte " +
                                     std::to_string(first->second), location);
            }
            check_master_target(slide_master, entry.rel_id, location);
        }
    }

    void check_notes_and_handout_masters() {
        // These single references use the list element name as their location instead of a byte
        // offset.
        if (presentation_.notes_master)
            check_master_target(notes_master, *presentation_.notes_master, "notesMasterIdLst");
        if (presentation_.handout_master)
            check_master_target(handout_master, *presentation_.handout_master, "handoutMasterIdLst");
        // PML013 is raised once, however many notesMaster relationships exist, and only when no
        // notesMasterIdLst reference was parsed.
        if (presentation_.notes_master) return;
        for (const Relationship& relationship : rels_.relationships) {
            if (core::rel_kind_of(relationship.type) != RelKind::NotesMaster) continue;
            push(PML013, "a notesMaster relationship exists but notesMasterIdLst is absent");
            return;
        }
    }

    // A missing relationship, a missing target, a wrong type and a wrong content type are all
    // PML021.
    void check_master_target(const MasterTarget& expected, const std::string& rel_id, const std::string& location) {
        const std::string label(expected.label);
        const Relationship* relationship = rels_.get(rel_id);
        if (!relationship) {
            push(PML021, label + " r:id " + rel_id + " is not a relationship of the presentation", location);
            return;
        }
        const auto target = existing_target(package_, rels_, *relationship);
        if (!target) {
            push(PML021, label + " r:id " + rel_id + " targets " + relationship->target + ", which does not exist",
                 location);
            return;
        }
        if (core::rel_kind_of(relationship->type) != expected.kind)
            push(PML021, label + " relationship " + rel_id + " has type " + relationship->type, location);
        const auto content_type = package_.content_type_of(*target);
        if (content_type && !same_ignoring_case(*content_type, expected.content_type))
            sink_.push(
                Finding(PML021, label + " target has content type " + std::string(*content_type)).in_part(*target));
    }

    core::Package& package_;
    Sink& sink_;
    const std::string name_;
    const core::Presentation& presentation_;
    const Relationships& rels_;
};

// The target of the package's first internal officeDocument relationship
// that reaches an existing part.
std::optional<std::string> find_presentation_part(core::Package& package) {
    const auto rels = package.rels("/");
    if (!rels) return std::nullopt;
    // Unlike the core-properties lookup, an officeDocument relationship with a missing target is
    // skipped and the next one is tried.
    for (const Relationship& relationship : (*rels)->relationships) {
        if (core::rel_kind_of(relationship.type) != RelKind::OfficeDocument) continue;
        if (auto target = existing_target(package, **rels, relationship)) return target;
    }
    return std::nullopt;
}

}  // namespace

// Returns silently when there is no presentation part, when it cannot be read or parsed, or when
// it has no relationships part. A wrong root gives PML001 and ends the checks.
void check_presentation_part(core::Package& package, Sink& sink) {
    const auto name = find_presentation_part(package);
    if (!name) return;
    const auto bytes = package.read_part(*name);
    if (!bytes) return;
    sink.count_part();
    const auto presentation = core::Presentation::parse(core::as_chars(**bytes));
    if (!presentation) return;
    if (!presentation->root_is_presentation) {
        sink.push(Finding(PML001, "root element is not p:presentation").in_part(*name));
        return;
    }
    const auto rels = package.rels(*name);
    if (!rels) return;
    PresentationPartCheck(package, sink, *name, *presentation, **rels).run();
}

}  // namespace velmora::check
