// The slide parser's handlers, one per element kind, shared by the files
// that implement them: shapes (slide.cpp), graphic frames and tables
// (slide_graphic.cpp), text (slide_text.cpp). Each is called right after
// its element's start tag and walks the element's children.
#pragma once

#include "core/model/attribute_values.hpp"
#include "core/pptx/slide.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core::slide_xml {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

enum class ShapeKind { text, picture, connector, group, frame };

class Parser {
public:
    explicit Parser(SlideReport& report) : report_(report) {}

    // Children of p:spTree or p:grpSp that are shapes, appended to `shapes`.
    XmlStatus shape_list(Reader& reader, std::vector<Shape>& shapes, bool top_level);
    // p:pic, also as the preview of an embedded object.
    XmlStatus picture(Reader& reader, Shape& shape);
    // a:graphic of a graphic frame.
    XmlStatus graphic(Reader& reader, Shape& shape);
    // p:txBody or a:txBody.
    static XmlStatus text_body(Reader& reader, TextBody& body);

private:
    // A child of a shape list or group that is itself a shape; false when it is none.
    bool is_shape_element(const Event& child) const;
    XmlStatus shape_element(Reader& reader, const Event& child, std::vector<Shape>& shapes, bool top_level);
    XmlStatus shape(Reader& reader, ShapeKind kind, Shape& shape);
    XmlStatus graphic_data(Reader& reader, const Event& start, Shape& shape);
    XmlStatus ole_object(Reader& reader, const Event& start, OleObject& ole);
    // Counts a child in a namespace other than PresentationML, which is then skipped.
    void count_unknown() { ++report_.unknown_elements; }
    // Counts a shape skipped whole for lying deeper than the nesting limit.
    void count_too_deep() { ++report_.too_deep; }

    SlideReport& report_;
};

XmlStatus table(Reader& reader, Table& table);
// p:spPr/a:xfrm, p:grpSpPr/a:xfrm or p:xfrm: the frame, when it has an offset or an extent.
XmlStatus transform(Reader& reader, const Event& start, std::optional<Frame>& frame);

}  // namespace velmora::core::slide_xml
