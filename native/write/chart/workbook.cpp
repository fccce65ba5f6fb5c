#include "write/chart/workbook.hpp"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "write/chart/chart.hpp"
#include "write/xml/text.hpp"

namespace velmora::write::charts {

namespace {

// 2000-01-01T00:00:00Z, the workbook's fixed creation time.
constexpr std::time_t fixed_time = 946684800;

// Where libxlsxwriter's files go: shared memory where the system has it, as
// a workbook is a handful of small files written and read back at once;
// else the temporary folder.
std::string scratch_folder() {
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// A file of its own in `folder`, removed when it goes out of scope:
// libxlsxwriter writes workbooks to files only.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& folder) {
        path_ = folder + "/velmora-workbook-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            path_.clear();
        } else {
            ::close(fd);
        }
    }
    ~ScratchFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Error failed(std::string_view what) { return Error::io("chart workbook: " + std::string(what)); }

bool write_text(lxw_worksheet* sheet, std::size_t row, std::size_t column, std::string_view text) {
    // As the chart part holds it, so that the shared strings stay well-formed.
    const std::string cell = xml::allowed_only(cell_text(text));
    return worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), cell.c_str(),
                                  nullptr) == LXW_NO_ERROR;
}

bool write_number(lxw_worksheet* sheet, std::size_t row, std::size_t column, double value) {
    return worksheet_write_number(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                  nullptr) == LXW_NO_ERROR;
}

bool fill(lxw_worksheet* sheet, const Chart& chart) {
    bool written = true;
    const bool scatter = chart.kind == ChartKind::scatter;
    const std::size_t points = scatter ? chart.x_values.size() : chart.categories.size();
    for (std::size_t row = 0; row < points && written; ++row) {
        written = scatter ? write_number(sheet, row + 1, 0, chart.x_values[row])
                          : write_text(sheet, row + 1, 0, chart.categories[row]);
    }
    for (std::size_t column = 0; column < chart.series.size() && written; ++column) {
        const ChartSeries& series = chart.series[column];
        written = write_text(sheet, 0, column + 1, series.name);
        for (std::size_t row = 0; row < series.values.size() && written; ++row) {
            if (series.values[row]) written = write_number(sheet, row + 1, column + 1, *series.values[row]);
        }
    }
    return written;
}

}  // namespace

Result<std::vector<std::uint8_t>> workbook(const Chart& chart) {
    std::string folder = scratch_folder();
    ScratchFile file(folder);
    if (file.path().empty()) return fail(failed("no temporary file"));
    lxw_workbook_options options{};
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(file.path().c_str(), &options);
    if (!book) return fail(failed("libxlsxwriter could not start a workbook"));
    lxw_doc_properties properties{};
    properties.created = fixed_time;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    const bool filled = sheet && workbook_set_properties(book, &properties) == LXW_NO_ERROR && fill(sheet, chart);
    // Closing frees the workbook whether or not it was filled.
    const lxw_error closed = workbook_close(book);
    if (!filled) return fail(failed("libxlsxwriter refused a cell"));
    if (closed != LXW_NO_ERROR) return fail(failed(lxw_strerror(closed)));
    std::ifstream in(file.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail(failed("the workbook could not be read back"));
    return bytes;
}

}  // namespace velmora::write::charts
