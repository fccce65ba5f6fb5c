/*
 * Turns the glyf and loca tables into three byte streams. glyphs holds outline records and
 * instruction counts, pushes holds the values of each program's leading push instructions, and
 * code holds the instruction bytes left after them. transform_glyphs walks the loca offsets and
 * hands each glyph to simple or composite according to its contour count. Both append to the
 * streams, rebuild their instructions through instructions(), and return how many bytes the glyph
 * takes in TrueType form. Each size is rounded up to even and summed as the predicted glyf size,
 * and the walk gives up once any stream reaches lzcomp::too_long.
 */
#include "fonts/glyph_streams.hpp"

#include <algorithm>

#include "fonts/lzcomp.hpp"

namespace velmora::fonts::mtx {

namespace {

// TrueType point flags.
constexpr std::uint8_t on_curve = 0x01;
constexpr std::uint8_t x_short = 0x02;
constexpr std::uint8_t y_short = 0x04;
constexpr std::uint8_t repeat = 0x08;
constexpr std::uint8_t x_same_or_positive = 0x10;
constexpr std::uint8_t y_same_or_positive = 0x20;

// Composite component flags.
constexpr std::uint16_t arg_words = 0x0001;
constexpr std::uint16_t has_scale = 0x0008;
constexpr std::uint16_t more_components = 0x0020;
constexpr std::uint16_t has_xy_scale = 0x0040;
constexpr std::uint16_t has_two_by_two = 0x0080;
constexpr std::uint16_t has_instructions = 0x0100;

// Push opcodes.
constexpr std::uint8_t npushb = 0x40;
constexpr std::uint8_t npushw = 0x41;
constexpr std::uint8_t pushb = 0xB0;
constexpr std::uint8_t pushw = 0xB8;

// The values of the push instructions at the start of a program, and the
// bytes those instructions take.
struct LeadingPushes {
    std::vector<std::int32_t> values;
    std::size_t size = 0;
};

LeadingPushes leading_pushes(ByteView program) {
    LeadingPushes out;
    std::size_t at = 0;
    while (at < program.size()) {
        const std::uint8_t op = program[at];
        std::size_t count = 0, header = 1;
        bool words = false;
        if (op == npushb || op == npushw) {
            if (at + 1 >= program.size()) break;
            count = program[at + 1];
            header = 2;
            words = op == npushw;
        } else if (op >= pushb && op < pushb + 8) {
            // PUSHB opcodes 0xB0 to 0xB7 push 1 to 8 values, so 0xB2 pushes 3.
            count = op - pushb + 1u;
        } else if (op >= pushw && op < pushw + 8) {
            count = op - pushw + 1u;
            words = true;
        } else {
            break;
        }
        const std::size_t size = header + count * (words ? 2 : 1);
        // A zero count or a push running past the end stops the scan, and size then covers only
        // the complete pushes before it.
        if (count == 0 || at + size > program.size()) break;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t value_at = at + header + i * (words ? 2 : 1);
            // Words are read signed and bytes unsigned, so 0xFFFF pushed as a word gives -1.
            out.values.push_back(words ? be16s(program, value_at) : program[value_at]);
        }
        at += size;
        out.size = at;
    }
    return out;
}

// What pushing `values` back costs: runs of bytes or of words, at most 255
// values a run.
std::size_t push_cost(const std::vector<std::int32_t>& values) {
    std::size_t cost = 0;
    for (std::size_t i = 0; i < values.size();) {
        // A value counts as a byte when its low 16 bits are under 256, so 200 is a byte and -5 is
        // a word.
        const auto is_byte = [](std::int32_t v) { return (static_cast<std::uint32_t>(v) & 0xFFFF) < 256; };
        const bool bytes = is_byte(values[i]);
        std::size_t run = 0;
        while (i < values.size() && run < 255 && is_byte(values[i]) == bytes) {
            ++run;
            ++i;
        }
        // A byte run costs an opcode, a count byte once it passes seven values, and one byte per
        // value; a word run costs two bytes per value. Example: {1, 2, 300} is a byte run of 2
        // costing 3 plus a word run of 1 costing 2, so 5.
        cost += bytes ? 1 + (run > 7 ? 1 : 0) + run : 2 * run;
    }
    return cost;
}

// Lead bytes 250, 253, 254 and 255 act as markers. 0 to 249 go as one byte, 250 to 499 as 255 then
// v - 250, and 500 to 755 as 254 then v - 500. 250 prefixes a negative magnitude up to 755, and
// 253 prefixes any other value as 16 bits. Example: 300 gives 255 50, and -600 gives 250 254 100.
void push_value(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto small = [&](std::int32_t v) {
        if (v < 250) {
            out.push_back(static_cast<std::uint8_t>(v));
        } else if (v < 500) {
            out.insert(out.end(), {255, static_cast<std::uint8_t>(v - 250)});
        } else {
            out.insert(out.end(), {254, static_cast<std::uint8_t>(v - 500)});
        }
    };
    if (value >= 0 && value <= 755) {
        small(value);
    } else if (value < 0 && value >= -755) {
        out.push_back(250);
        small(-value);
    } else {
        out.push_back(253);
        push16(out, static_cast<std::uint16_t>(value));
    }
}

// Bytes a coordinate delta takes in a TrueType glyph.
std::size_t delta_size(std::int32_t delta) {
    // A zero delta takes no bytes, because read_deltas gives 0 when only the same bit is set.
    if (delta == 0) return 0;
    return (delta < 0 ? -delta : delta) < 256 ? 1 : 2;
}

}  // namespace

// Values 0 to 252 take one byte. Lead byte 255 adds 253 to the next byte, 254 adds 506, and 253 is
// followed by 16 bits. Example: 300 gives 255 47, and 600 gives 254 94.
void push_u255(std::vector<std::uint8_t>& out, std::uint32_t value) {
    if (value < 253) {
        out.push_back(static_cast<std::uint8_t>(value));
    } else if (value < 506) {
        out.insert(out.end(), {255, static_cast<std::uint8_t>(value - 253)});
    } else if (value < 762) {
        out.insert(out.end(), {254, static_cast<std::uint8_t>(value - 506)});
    } else {
        out.push_back(253);
        push16(out, value);
    }
}

Triplet triplet(std::int32_t dx, std::int32_t dy) {
    const std::uint32_t x = static_cast<std::uint32_t>(dx < 0 ? -dx : dx);
    const std::uint32_t y = static_cast<std::uint32_t>(dy < 0 ? -dy : dy);
    // h holds the signs, 1 when dx is not negative and 2 when dy is not negative, and picks one of
    // four flags within each mixed class.
    const std::uint32_t h = (dx >= 0 ? 1 : 0) + (dy >= 0 ? 2 : 0);
    Triplet out;
    const auto set = [&](std::uint32_t flag, std::initializer_list<std::uint32_t> bytes) {
        out.flag = static_cast<std::uint8_t>(flag);
        for (const std::uint32_t b : bytes) out.bytes[out.size++] = static_cast<std::uint8_t>(b);
    };
    // A purely vertical or horizontal move under 1280 takes one byte. Magnitudes both up to 64
    // take one byte of two nibbles, both up to 768 take two bytes, both under 4096 take three
    // bytes of 12-bit halves, and anything else takes four. Example: (3, -2) falls in the 64 class
    // with flag 21 and byte 33.
    if (dx == 0 && y < 1280) {
        set(2 * (y / 256) + (dy >= 0 ? 1 : 0), {y % 256});
    } else if (dy == 0 && x < 1280) {
        set(10 + 2 * (x / 256) + (dx >= 0 ? 1 : 0), {x % 256});
    } else if (x <= 64 && y <= 64) {
        set(20 + 16 * ((x - 1) / 16) + 4 * ((y - 1) / 16) + h, {((x - 1) % 16) * 16 + (y - 1) % 16});
    } else if (x <= 768 && y <= 768) {
        set(84 + 12 * ((x - 1) / 256) + 4 * ((y - 1) / 256) + h, {(x - 1) % 256, (y - 1) % 256});
    } else if (x < 4096 && y < 4096) {
        set(120 + h, {x >> 4, ((x & 15) << 4) | (y >> 8), y & 0xFF});
    } else {
        set(124 + h, {x >> 8, x & 0xFF, y >> 8, y & 0xFF});
    }
    return out;
}

bool Streams::too_large() const {
    // transform_glyphs checks this after every glyph, so the walk stops as soon as one stream
    // reaches the limit.
    return glyphs.size() >= lzcomp::too_long || pushes.size() >= lzcomp::too_long || code.size() >= lzcomp::too_long;
}

std::size_t Streams::instructions(ByteView program) {
    LeadingPushes taken = leading_pushes(program);
    std::size_t cost = push_cost(taken.values);
    // Pushes that would grow when rebuilt stay in the code.
    if (taken.size < cost) {
        taken = {};
        cost = 0;
    }
    // The glyphs stream gets the number of taken values, then the length of the remaining code,
    // both written by push_u255.
    push_u255(glyphs, static_cast<std::uint32_t>(taken.values.size()));
    for (const std::int32_t value : taken.values) push_value(pushes, value);
    const ByteView rest = program.subspan(taken.size);
    push_u255(glyphs, static_cast<std::uint32_t>(rest.size()));
    code.insert(code.end(), rest.begin(), rest.end());
    // The size of the rebuilt program: the untouched bytes plus the push instructions the values
    // need.
    return rest.size() + cost;
}

std::optional<std::size_t> Streams::composite(ByteView glyph) {
    // Component records start after the 10-byte header holding the contour count and bounding box.
    std::size_t at = 10;
    std::uint16_t flags = 0;
    do {
        if (at + 6 > glyph.size()) return std::nullopt;
        flags = be16(glyph, at);
        // Each record is 6 bytes with byte arguments or 8 with word arguments, plus 8, 4 or 2
        // bytes for a two-by-two, x-and-y or single scale.
        std::size_t size = 6 + ((flags & arg_words) ? 2 : 0);
        if (flags & has_two_by_two) {
            size += 8;
        } else if (flags & has_xy_scale) {
            size += 4;
        } else if (flags & has_scale) {
            size += 2;
        }
        if (at + size > glyph.size()) return std::nullopt;
        at += size;
    } while (flags & more_components);
    // The loop ends at the first record without more_components, and flags then holds that last
    // record's bits. The header and every component record are copied unchanged; only the
    // instructions are split.
    glyphs.insert(glyphs.end(), glyph.begin(), glyph.begin() + static_cast<std::ptrdiff_t>(at));
    // Without instructions, the glyph's size is exactly the copied bytes.
    if (!(flags & has_instructions)) return at;
    if (at + 2 > glyph.size()) return std::nullopt;
    const std::size_t length = be16(glyph, at);
    if (at + 2 + length > glyph.size()) return std::nullopt;
    return at + 2 + instructions(glyph.subspan(at + 2, length));
}

std::optional<std::size_t> Streams::simple(ByteView glyph) {
    if (glyph.size() < 12) return std::nullopt;
    const std::size_t contours = static_cast<std::size_t>(be16s(glyph, 0));
    const std::array<std::int16_t, 4> stored = {be16s(glyph, 2), be16s(glyph, 4), be16s(glyph, 6), be16s(glyph, 8)};
    const std::size_t length_at = 10 + 2 * contours;
    if (length_at + 2 > glyph.size()) return std::nullopt;
    std::vector<std::uint32_t> ends(contours);
    for (std::size_t k = 0; k < contours; ++k) {
        ends[k] = be16(glyph, 10 + 2 * k);
        // End points must strictly increase, and the last one plus 1 is the point count, so ends 3
        // and 7 mean 8 points.
        if (k > 0 && ends[k] <= ends[k - 1]) return std::nullopt;
    }
    const std::size_t program_length = be16(glyph, length_at);
    const std::size_t program_at = length_at + 2;
    if (program_at + program_length > glyph.size()) return std::nullopt;
    const ByteView program = glyph.subspan(program_at, program_length);

    const std::size_t points = ends.back() + 1;
    std::vector<std::uint8_t> flags;
    flags.reserve(points);
    std::size_t at = program_at + program_length;
    while (flags.size() < points) {
        if (at >= glyph.size()) return std::nullopt;
        const std::uint8_t flag = glyph[at++];
        std::size_t copies = 1;
        if (flag & repeat) {
            if (at >= glyph.size()) return std::nullopt;
            copies += glyph[at++];
        }
        // A repeat byte adds that many copies, clipped to the points still missing, so flags never
        // holds more than points.
        flags.insert(flags.end(), std::min(copies, points - flags.size()), flag);
    }
    // All x deltas come before all y deltas, and at keeps advancing across both calls. A short
    // delta is one unsigned byte whose sign comes from same_bit, and a long one is a signed word.
    const auto read_deltas = [&](std::uint8_t short_bit, std::uint8_t same_bit) -> std::optional<std::vector<std::int32_t>> {
        std::vector<std::int32_t> deltas(points);
        for (std::size_t i = 0; i < points; ++i) {
            if (flags[i] & short_bit) {
                if (at >= glyph.size()) return std::nullopt;
                const std::int32_t magnitude = glyph[at++];
                deltas[i] = (flags[i] & same_bit) ? magnitude : -magnitude;
            } else if (!(flags[i] & same_bit)) {
                if (at + 2 > glyph.size()) return std::nullopt;
                deltas[i] = be16s(glyph, at);
                at += 2;
            }
        }
        return deltas;
    };
    const auto dx = read_deltas(x_short, x_same_or_positive);
    if (!dx) return std::nullopt;
    const auto dy = read_deltas(y_short, y_same_or_positive);
    if (!dy) return std::nullopt;

    // The bounding box of the points, in 16-bit arithmetic as TrueType has it.
    std::int16_t x = 0, y = 0;
    std::array<std::int16_t, 4> box = {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (std::size_t i = 0; i < points; ++i) {
        x = static_cast<std::int16_t>(x + (*dx)[i]);
        y = static_cast<std::int16_t>(y + (*dy)[i]);
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
    // A box that matches the points is left out. Otherwise a leading 0x7FFF word goes first, then
    // the contour count and the stored box.
    if (box != stored) {
        push16(glyphs, 0x7FFF);
        push16(glyphs, static_cast<std::uint16_t>(contours));
        for (const std::int16_t value : stored) push16(glyphs, static_cast<std::uint16_t>(value));
    } else {
        push16(glyphs, static_cast<std::uint16_t>(contours));
    }
    // The first end point is written as it is, and each later one as its difference from the
    // previous one: ends 3 and 7 give 3 then 4.
    push_u255(glyphs, ends[0]);
    for (std::size_t k = 1; k < contours; ++k) push_u255(glyphs, ends[k] - ends[k - 1]);
    std::vector<Triplet> triplets(points);
    for (std::size_t i = 0; i < points; ++i) {
        triplets[i] = triplet((*dx)[i], (*dy)[i]);
        // One flag byte per point, holding the triplet's class with 0x80 set for an off-curve
        // point. All flag bytes come before any coordinate bytes.
        glyphs.push_back(static_cast<std::uint8_t>(triplets[i].flag | ((flags[i] & on_curve) ? 0 : 0x80)));
    }
    std::size_t x_size = 0, y_size = 0;
    for (std::size_t i = 0; i < points; ++i) {
        glyphs.insert(glyphs.end(), triplets[i].bytes.begin(), triplets[i].bytes.begin() + triplets[i].size);
        // The first point counts at least one byte on each axis, even when its delta is 0.
        x_size += i == 0 ? std::max<std::size_t>(delta_size((*dx)[i]), 1) : delta_size((*dx)[i]);
        y_size += i == 0 ? std::max<std::size_t>(delta_size((*dy)[i]), 1) : delta_size((*dy)[i]);
    }
    // The sum counts one flag byte per point, 2 per end point, 12 for the header and instruction
    // length, the coordinate bytes, and the rebuilt instructions. Example: 8 points in 2 contours
    // with 10 coordinate bytes and a 5-byte program kept whole as code give 8 + 4 + 12 + 10 + 5 =
    // 39.
    return points + 2 * contours + 12 + x_size + y_size + instructions(program);
}

std::optional<std::uint64_t> transform_glyphs(Streams& streams, ByteView glyf, ByteView loca, bool long_offsets,
                                              std::uint32_t glyph_count) {
    const std::size_t entry = long_offsets ? 4 : 2;
    const auto offset = [&](std::size_t i) -> std::uint64_t {
        // Short loca entries store half the offset, so 0x0010 means byte 32.
        return long_offsets ? be32(loca, i * entry) : std::uint64_t{be16(loca, i * entry)} * 2;
    };
    std::uint64_t predicted = 0;
    for (std::uint32_t i = 0; i < glyph_count; ++i) {
        // Each glyph needs entries i and i + 1, so i + 2 entries in all.
        if ((std::uint64_t{i} + 2) * entry > loca.size()) return std::nullopt;
        // An end below its start is raised to the start, which gives an empty glyph instead of a
        // negative length.
        const std::uint64_t start = offset(i), end = std::max(start, offset(i + 1));
        if (end > glyf.size()) return std::nullopt;
        const ByteView glyph = glyf.subspan(start, end - start);
        std::optional<std::size_t> size;
        // Fewer than 2 bytes or zero contours writes a zero contour count and adds nothing to the
        // prediction.
        if (glyph.size() < 2 || be16s(glyph, 0) == 0) {
            push16(streams.glyphs, 0);
            size = 0;
        } else if (be16s(glyph, 0) < 0) {
            size = streams.composite(glyph);
        } else {
            size = streams.simple(glyph);
        }
        // Overlapping or repeated glyphs could otherwise grow the streams
        // without bound.
        if (!size || streams.too_large()) return std::nullopt;
        // Each glyph's size is rounded up to an even count, 13 to 14, before it is added.
        predicted += (*size + 1) / 2 * 2;
    }
    return predicted;
}

}  // namespace velmora::fonts::mtx
