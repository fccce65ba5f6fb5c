/*
 * Fills a package's core and extended property records from a legacy compound file's two summary
 * property sets. Tables tie each property id to a member of CoreProperties or AppProperties, and
 * three small readers apply a table to a set as text, count or date. A record is returned only
 * when at least one of its fields was found. FILETIME dates go through w3c_date_time.
 */
#include "core/ppt/legacy_properties.hpp"

#include <chrono>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/utf8.hpp"
#include "core/ppt/property_set.hpp"

namespace velmora::core {
namespace {

constexpr std::string_view summary_stream = "\005SummaryInformation";
constexpr std::string_view document_summary_stream = "\005DocumentSummaryInformation";
// FMTID_SummaryInformation {F29F85E0-4FF9-1068-AB91-08002B27B3D9} and
// FMTID_DocSummaryInformation {D5CDD502-2E9C-101B-9397-08002B2CF9AE}, as stored.
constexpr FormatId summary_format{0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                  0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr FormatId document_summary_format{0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                           0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// 1601-01-01 to 1970-01-01 in seconds, and FILETIME intervals per second.
constexpr std::int64_t filetime_epoch_offset = 11644473600;
constexpr std::uint64_t intervals_per_second = 10'000'000;

// A property id and the member it fills, so one loop serves both record types.
template <class Record>
struct Text {
    std::uint32_t id;
    std::optional<std::string> Record::*field;
};
template <class Record>
struct Count {
    std::uint32_t id;
    std::optional<std::uint64_t> Record::*field;
};

// SummaryInformation (PIDSI_*).
constexpr Text<CoreProperties> summary_core_texts[] = {
    {2, &CoreProperties::title},       {3, &CoreProperties::subject},          {4, &CoreProperties::creator},
    {5, &CoreProperties::keywords},    {6, &CoreProperties::description},      {8, &CoreProperties::last_modified_by},
    {9, &CoreProperties::revision},
};
// Dates use Text because they end up as strings once w3c_date_time has converted them.
constexpr Text<CoreProperties> summary_core_dates[] = {
    {11, &CoreProperties::last_printed}, {12, &CoreProperties::created}, {13, &CoreProperties::modified},
};
constexpr Text<AppProperties> summary_app_texts[] = {{7, &AppProperties::template_}, {18, &AppProperties::application}};
constexpr Count<AppProperties> summary_app_counts[] = {{15, &AppProperties::words}};

// DocumentSummaryInformation (PIDDSI_*).
constexpr Text<CoreProperties> document_core_texts[] = {{2, &CoreProperties::category}};
constexpr Text<AppProperties> document_app_texts[] = {
    {3, &AppProperties::presentation_format}, {14, &AppProperties::manager}, {15, &AppProperties::company}};
constexpr Count<AppProperties> document_app_counts[] = {
    {6, &AppProperties::paragraphs}, {7, &AppProperties::slides}, {8, &AppProperties::notes},
    {9, &AppProperties::hidden_slides}};

// A value that is missing or only white space leaves the member as it was.
template <class Record>
void read_texts(const PropertySet& set, std::span<const Text<Record>> texts, Record& record) {
    for (const auto& [id, field] : texts) {
        const auto text = set.string(id);
        const std::string_view trimmed = text ? trim_white_space(*text) : std::string_view();
        if (!trimmed.empty()) record.*field = std::string(trimmed);
    }
}

// A count that is not found leaves the member unset.
template <class Record>
void read_counts(const PropertySet& set, std::span<const Count<Record>> counts, Record& record) {
    for (const auto& [id, field] : counts)
        if (const auto count = set.count(id)) record.*field = count;
}

// A FILETIME of 0 or one past year 9999 gives nothing from w3c_date_time, so the member is set to
// an empty optional.
void read_dates(const PropertySet& set, std::span<const Text<CoreProperties>> dates, CoreProperties& core) {
    for (const auto& [id, field] : dates)
        if (const auto filetime = set.filetime(id)) core.*field = w3c_date_time(*filetime);
}

}  // namespace

LegacyProperties read_legacy_properties(const Compound& compound) {
    CoreProperties core;
    AppProperties app;
    // The sets read the streams where they lie.
    const Bytes summary_bytes = compound.stream(summary_stream).value_or(Bytes{});
    const Bytes document_bytes = compound.stream(document_summary_stream).value_or(Bytes{});
    // Core members filled from the summary set are not overwritten by the document summary set,
    // because each member appears in only one table.
    if (const auto summary = PropertySet::find(summary_bytes, summary_format)) {
        read_texts<CoreProperties>(*summary, summary_core_texts, core);
        read_dates(*summary, summary_core_dates, core);
        read_texts<AppProperties>(*summary, summary_app_texts, app);
        read_counts<AppProperties>(*summary, summary_app_counts, app);
    }
    if (const auto document = PropertySet::find(document_bytes, document_summary_format)) {
        read_texts<CoreProperties>(*document, document_core_texts, core);
        read_texts<AppProperties>(*document, document_app_texts, app);
        read_counts<AppProperties>(*document, document_app_counts, app);
    }
    LegacyProperties properties;
    // Comparing with a default record tells apart "nothing found" and "something found": a deck
    // with only a title still gets core properties.
    if (core != CoreProperties{}) properties.core = std::move(core);
    if (app != AppProperties{}) properties.app = std::move(app);
    return properties;
}

std::optional<std::string> w3c_date_time(std::uint64_t filetime) {
    using namespace std::chrono;
    constexpr sys_seconds year_10000 = sys_days{year{10000} / January / 1};
    if (filetime == 0) return std::nullopt;
    // Whole seconds are kept and the rest is dropped; 116444736000000000 gives 11644473600 s,
    // which minus the offset is 0, so 1970-01-01T00:00:00Z.
    const sys_seconds time{seconds{static_cast<std::int64_t>(filetime / intervals_per_second) - filetime_epoch_offset}};
    // Keeps the year within the four digits %04d writes.
    if (time >= year_10000) return std::nullopt;
    // floor rounds toward earlier days, so a time before 1970 still leaves a non-negative time of
    // day for hh_mm_ss.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    // The longest result, "YYYY-MM-DDThh:mm:ssZ", is 20 characters plus the NUL.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return std::string(text);
}

}  // namespace velmora::core
