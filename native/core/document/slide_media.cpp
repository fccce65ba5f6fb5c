// The pictures and embedded objects of a slide, where their relationships
// lead, and their bytes.
#include <charconv>

#include "core/document/document.hpp"

namespace velmora::core {
namespace {

// Where a relationship id leads: an external target, or an existing part
// with its declared content type; all absent when the slide has no such id.
struct Target {
    // The two builders here fill content_type only together with part, and external only when part
    // is left empty.
    std::optional<std::string> part;
    std::optional<std::string> content_type;
    std::optional<std::string> external;
};

// Resolves an id through the slide's relationships. An external relationship gives its target text
// as it stands and no part. An internal one counts only if existing_target finds its part in the
// package; otherwise all three fields stay empty.
Target package_target(const Package& package, const opc::Relationships& rels, std::string_view rel_id) {
    Target target;
    const opc::Relationship* relationship = rels.get(rel_id);
    if (!relationship) return target;
    if (relationship->external) {
        target.external = relationship->target;
        return target;
    }
    auto name = existing_target(package, rels, *relationship);
    if (!name) return target;
    // The part is kept even when the package declares no content type for it, so content_type can
    // be empty while part is set.
    if (const auto type = package.content_type_of(*name)) target.content_type = std::string(*type);
    target.part = std::move(name);
    return target;
}

// A legacy picture's relationship id is its picture-store reference in decimal.
std::optional<std::uint32_t> picture_reference(std::string_view rel_id) {
    std::uint32_t reference = 0;
    const auto [end, error] = std::from_chars(rel_id.data(), rel_id.data() + rel_id.size(), reference);
    if (error != std::errc() || end != rel_id.data() + rel_id.size() || rel_id.empty()) return std::nullopt;
    return reference;
}

// Only a reference whose picture the deck gives a content type for yields a target. The part name
// reuses the id text unchanged: "007" looks up reference 7 but names "Pictures/007".
Target legacy_target(const LegacyDeck& deck, std::string_view rel_id) {
    Target target;
    const auto reference = picture_reference(rel_id);
    if (!reference) return target;
    const auto type = deck.picture_content_type(*reference);
    if (!type) return target;
    target.part = std::string("Pictures/").append(rel_id);
    target.content_type = std::string(*type);
    return target;
}

// The picture a shape shows: a picture's own, or an embedded object's preview.
const Picture* picture_of(const Shape& shape) {
    if (const auto* picture = std::get_if<Picture>(&shape.content)) return picture;
    // An embedded object without a preview yields nothing, so images() skips its shape.
    if (const auto* object = std::get_if<OleObject>(&shape.content)) return object->preview ? &*object->preview : nullptr;
    return nullptr;
}

// The slide's relationships, read when first needed: a slide without
// pictures or objects never fails for want of them.
class SlideRels {
public:
    // The first get() stores the result, failure included; later calls return that same stored
    // result without reading again.
    explicit SlideRels(const Slide& slide) : slide_(slide) {}
    const Result<std::shared_ptr<const opc::Relationships>>& get() {
        if (!rels_) rels_ = slide_.rels();
        return *rels_;
    }

private:
    const Slide& slide_;
    std::optional<Result<std::shared_ptr<const opc::Relationships>>> rels_;
};

// Reads the whole part into a fresh buffer and passes a read error on unchanged.
Result<Bytes> part_bytes(Package& package, const std::string& name) {
    Bytes bytes;
    if (auto read = package.read_part_into(name, bytes); !read) return fail(read.error());
    return bytes;
}

}  // namespace

// A legacy deck takes each picture's embed id and never reads relationships. A package takes
// image() and reads the slide's relationships at the first picture. Pictures with no id are
// skipped.
Result<std::vector<ImageRef>> Slide::images() const {
    const LegacyDeck* deck = document->legacy();
    SlideRels relationships(*this);
    std::vector<ImageRef> images;
    ShapeWalk walk = content->walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const Picture* picture = picture_of(*shape);
        if (!picture) continue;
        // A legacy picture has no link.
        const auto& rel_id = deck ? picture->embed : picture->image();
        if (!rel_id) continue;
        Target target;
        if (deck) {
            target = legacy_target(*deck, *rel_id);
        } else {
            // A failure to read the relationships fails the whole list, not just this picture.
            auto rels = relationships.get();
            if (!rels) return fail(rels.error());
            target = package_target(*document->package(), **rels, *rel_id);
        }
        // The entry is added even when nothing was resolved, so callers still see ids that lead
        // nowhere.
        images.push_back({shape->id, *rel_id, std::move(target.part), std::move(target.content_type),
                          std::move(target.external)});
    }
    return images;
}

// A legacy deck parses rel_id again and asks the deck for the picture, ignoring image.part. A
// package needs the resolved part name. Both report a miss as a missing relationship of this
// slide's part.
Result<Bytes> Slide::image_bytes(const ImageRef& image) const {
    if (const LegacyDeck* deck = document->legacy()) {
        const auto reference = picture_reference(image.rel_id);
        auto picture = reference ? deck->picture(*reference) : std::nullopt;
        if (!picture) return fail(Error::missing_relationship(image.rel_id, part));
        return std::move(picture->bytes);
    }
    if (!image.part) return fail(Error::missing_relationship(image.rel_id, part));
    return part_bytes(*document->package(), *image.part);
}

// Unlike images(), every embedded object gets an entry. Its target stays empty when the document
// has no package or the object has no relationship id.
Result<std::vector<ObjectRef>> Slide::objects() const {
    Package* package = document->package();
    SlideRels relationships(*this);
    std::vector<ObjectRef> objects;
    ShapeWalk walk = content->walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const auto* object = std::get_if<OleObject>(&shape->content);
        if (!object) continue;
        Target target;
        if (package && object->rel_id) {
            auto rels = relationships.get();
            if (!rels) return fail(rels.error());
            target = package_target(*package, **rels, *object->rel_id);
        }
        objects.push_back({shape->id, object->prog_id, object->rel_id, std::move(target.part),
                           std::move(target.content_type), std::move(target.external)});
    }
    return objects;
}

Result<Bytes> Slide::object_bytes(const ObjectRef& object) const {
    // The part is checked before the package, so an object without a relationship id reports a
    // missing relationship with an empty id.
    if (!object.part) return fail(Error::missing_relationship(object.rel_id.value_or(""), part));
    Package* package = document->package();
    if (!package) return fail(legacy_has_no_parts());
    return part_bytes(*package, *object.part);
}

}  // namespace velmora::core
