// Opening a deck: telling a compound file from a ZIP package, finding the
// presentation part and resolving the slide list.
#include <array>

#include "core/archive/zip.hpp"
#include "core/document/document.hpp"
#include "core/document/parse_part.hpp"
#include "core/model/content_type.hpp"
#include "core/ppt/compound.hpp"

namespace velmora::core {
namespace {

constexpr std::string_view conventional_presentation = "/ppt/presentation.xml";

bool has_stream(const Compound& compound, std::string_view path) {
    const CompoundEntry* entry = compound.entry(path);
    return entry && entry->kind == CompoundEntry::Kind::stream;
}

Result<Document> open_compound(const Source& source) {
    auto compound = Compound::open(source);
    if (!compound) return fail(compound.error());
    if (has_stream(*compound, "EncryptionInfo") || has_stream(*compound, "EncryptedPackage"))
        return fail(Error::encrypted("package encrypted with a password"));
    if (!has_stream(*compound, "PowerPoint Document") &&
        !has_stream(*compound, "PP97_DUALSTORAGE/PowerPoint Document"))
        return fail(Error::no_powerpoint_stream());
    auto deck = LegacyDeck::open(*compound);
    if (!deck) return fail(deck.error());
    return Document::from_legacy(std::move(*deck));
}

struct Located {
    std::string part;
    LocatedBy by;
};

// The presentation part: the package relationship's target, else a part of a
// presentation content type, else the conventional path. A main part that is
// plainly another kind of document (a renamed .docx or .xlsx) is not taken,
// and names the refusal when nothing else is found.
Result<Located> locate_presentation(Package& package) {
    auto root_rels = package.rels("/");
    if (!root_rels) return fail(root_rels.error());
    std::optional<std::string> other_main;
    for (const opc::Relationship& relationship : (*root_rels)->relationships) {
        if (rel_kind_of(relationship.type) != RelKind::OfficeDocument) continue;
        auto part = existing_target(package, **root_rels, relationship);
        if (!part) continue;
        if (const auto kind = content_type::other_document_kind(package.content_type_of(*part), *part)) {
            if (!other_main) other_main = "the package's main part is " + *part + " (" + std::string(*kind) + ")";
            continue;
        }
        return Located{std::move(*part), LocatedBy::relationship};
    }
    for (const Part& part : package.parts()) {
        const auto type = package.content_type_of(part.name);
        if (type && content_type::is_presentation_main(*type)) return Located{part.name, LocatedBy::content_type};
    }
    if (package.has(conventional_presentation))
        return Located{std::string(conventional_presentation), LocatedBy::conventional_path};
    return fail(Error::not_presentation(other_main.value_or("")));
}

// The slide list in presentation order; entries that name no existing part
// are recorded, not kept. Without any entry, the slide relationships stand in.
void resolve_slides(const Package& package, const opc::Relationships& rels, Document::Shared& shared) {
    const std::vector<SlideId>& listed = shared.presentation.slides;
    shared.slides.reserve(listed.size());
    for (std::size_t position = 0; position < listed.size(); ++position) {
        const SlideId& entry = listed[position];
        const opc::Relationship* relationship = rels.get(entry.rel_id);
        auto part = relationship ? existing_target(package, rels, *relationship) : std::nullopt;
        if (part)
            shared.slides.push_back({std::move(*part), entry.rel_id, entry.id});
        else
            shared.defects.unresolved_slides.emplace_back(position, entry.rel_id);
    }
    if (!listed.empty()) return;
    for (const opc::Relationship& relationship : rels.relationships) {
        if (rel_kind_of(relationship.type) != RelKind::Slide) continue;
        if (auto part = existing_target(package, rels, relationship))
            shared.slides.push_back({std::move(*part), relationship.id, std::nullopt});
    }
    shared.defects.slides_recovered_from_rels = !shared.slides.empty();
}

std::string legacy_slide_part(std::size_t index) {
    return std::string(legacy_presentation_part).append("/slide").append(std::to_string(index + 1));
}

Presentation legacy_presentation(const LegacyDeck& deck) {
    Presentation presentation;
    presentation.slides.reserve(deck.slides().size());
    for (const SlideEntry& entry : deck.slides()) presentation.slides.push_back({{entry.slide_id, "", 0}});
    if (const auto& size = deck.slide_size()) {
        presentation.slide_size = Extent{size->first, size->second};
        presentation.slide_size_type = deck.slide_size_type();
    }
    if (const auto& size = deck.notes_size()) presentation.notes_size = Extent{size->first, size->second};
    presentation.first_slide_num = deck.first_slide_number();
    presentation.root_is_presentation = true;
    return presentation;
}

}  // namespace

std::string_view located_by_name(LocatedBy located) {
    switch (located) {
        case LocatedBy::legacy_stream: return "legacy_stream";
        case LocatedBy::relationship: return "relationship";
        case LocatedBy::content_type: return "content_type";
        case LocatedBy::conventional_path: return "conventional_path";
    }
    return "";
}

Result<Document> Document::from_source(SourcePtr source, const InflateLimits& limits) {
    static constexpr std::array<std::uint8_t, 4> compound_signature{0xD0, 0xCF, 0x11, 0xE0};
    if (source->len() >= 8) {
        std::array<std::uint8_t, 8> head{};
        if (auto read = source->read_at(0, head); !read) return fail(read.error());
        // The whole 8-byte signature is not required: its first half decides.
        if (std::equal(compound_signature.begin(), compound_signature.end(), head.begin()))
            return open_compound(*source);
    }
    auto archive = Archive::open(std::move(source));
    if (!archive) return fail(archive.error());
    archive->set_limits(limits);
    return from_package(Package::from_archive(std::move(*archive)));
}

Result<Document> Document::from_package(Package package) {
    auto located = locate_presentation(package);
    if (!located) return fail(located.error());

    auto shared = std::make_shared<Shared>();
    shared->presentation_part = std::move(located->part);
    shared->defects.located = located->by;
    auto presentation = parse_part(package, shared->presentation_part, Presentation::parse);
    if (!presentation) return fail(presentation.error());
    shared->presentation = std::move(*presentation);
    auto rels = package.rels(shared->presentation_part);
    if (!rels) return fail(rels.error());
    resolve_slides(package, **rels, *shared);
    shared->package = package.handle();
    return Document(std::move(shared), threads_from_env());
}

Result<Document> Document::from_legacy(LegacyDeck deck) {
    auto shared = std::make_shared<Shared>();
    shared->presentation = legacy_presentation(deck);
    shared->presentation_part = legacy_presentation_part;
    shared->slides.reserve(deck.slides().size());
    for (std::size_t i = 0; i < deck.slides().size(); ++i)
        shared->slides.push_back({legacy_slide_part(i), "", deck.slides()[i].slide_id});
    shared->defects.located = LocatedBy::legacy_stream;
    shared->defects.slides_recovered_from_rels = deck.recovered();
    shared->legacy = std::make_shared<const LegacyDeck>(std::move(deck));
    return Document(std::move(shared), threads_from_env());
}

}  // namespace velmora::core
