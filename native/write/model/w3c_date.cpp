#include "write/model/w3c_date.hpp"

namespace velmora::write {
namespace {

// Reads `digits` digits at the front of `text`: true when they are there and
// their value lies in [low, high].
bool number(std::string_view& text, std::size_t digits, int low, int high) {
    if (text.size() < digits) return false;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(digits);
    return value >= low && value <= high;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

bool zone(std::string_view text) {
    if (text == "Z") return true;
    if (!take(text, '+') && !take(text, '-')) return false;
    return number(text, 2, 0, 23) && take(text, ':') && number(text, 2, 0, 59) && text.empty();
}

// hh:mm, then optionally :ss and a fraction, then the zone.
bool time_of_day(std::string_view text) {
    if (!number(text, 2, 0, 23) || !take(text, ':') || !number(text, 2, 0, 59)) return false;
    if (take(text, ':')) {
        if (!number(text, 2, 0, 60)) return false;  // 60 for a leap second
        if (take(text, '.')) {
            if (text.empty() || text.front() < '0' || text.front() > '9') return false;
            while (!text.empty() && text.front() >= '0' && text.front() <= '9') text.remove_prefix(1);
        }
    }
    return zone(text);
}

}  // namespace

bool is_w3c_date_time(std::string_view text) {
    if (!number(text, 4, 0, 9999)) return false;
    if (text.empty()) return true;
    if (!take(text, '-') || !number(text, 2, 1, 12)) return false;
    if (text.empty()) return true;
    if (!take(text, '-') || !number(text, 2, 1, 31)) return false;
    if (text.empty()) return true;
    return take(text, 'T') && time_of_day(text);
}

}  // namespace velmora::write
