/*
 * Builds a report by running each rule group over the package in a fixed order (the CRC pass only
 * when requested), then sorts the findings before returning them.
 */
#include "check.hpp"

#include "groups.hpp"

namespace velmora::check {

Report check(core::Package& package, const CheckOptions& options) {
    Report report;
    Sink sink(report, options);
    check_container(package, sink);
    if (options.verify_crc) check_crc(package, sink);
    check_content_types(package, sink);
    check_relationships(package, sink);
    check_xml_parts(package, sink);
    check_presentationml(package, sink);
    check_core_properties(package, sink);
    sort_findings(report.findings);
    return report;
}

}  // namespace velmora::check
