// Prints the verifier's well-formedness verdict on XML documents, one record
// per file named on standard input (one path a line), for
// xml_well_formed_against_lxml.py to compare:
//   verdict  <path>  ok
//   verdict  <path>  <offset>  <message>
// UTF-16 documents are transcoded first, as the verifier does, so offsets are
// into the UTF-8 text.
//   xml_well_formed_outline < paths.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/xml/utf16.hpp"
#include "core/xml/xml.hpp"
#include "outline_lines.hpp"

using velmora::outline::put_escaped;

namespace {

std::string verdict_line(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto transcoded = velmora::core::utf16_xml_to_utf8(stored);
    const auto verdict = velmora::core::xml::well_formed(transcoded ? *transcoded : stored);
    std::string out = "verdict\t";
    put_escaped(out, path);
    if (verdict) return out + "\tok\n";
    out += '\t' + std::to_string(verdict.error().offset) + '\t';
    put_escaped(out, verdict.error().message);
    return out + '\n';
}

}  // namespace

int main() {
    for (std::string path; std::getline(std::cin, path);) {
        const std::string line = verdict_line(path);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
