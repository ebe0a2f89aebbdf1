// Transitional and Strict Open XML: one vocabulary under two sets of names.
//
// ISO/IEC 29500 defines two conformance classes. Transitional, what Word and
// Excel write by default, names its XML namespaces and relationship types
// under "http://schemas.openxmlformats.org/"; Strict ("Strict Open XML
// Document/Spreadsheet") names the same things under
// "http://purl.oclc.org/ooxml/". The packaging layer (content types, the
// relationships parts themselves) is the same in both.
//
// We read both. What we add to a package (a relationship, an r:id, a styles
// part) is written in the names of the package's own class, so a Strict
// document stays Strict. An OoxmlName holds both spellings of one name.
#pragma once

#include <string_view>

namespace parvello::office {

enum class Conformance { transitional, strict };

struct OoxmlName {
  const char* transitional;
  const char* strict;

  const char* in(Conformance conformance) const {
    return conformance == Conformance::strict ? strict : transitional;
  }
  bool matches(std::string_view name) const { return name == transitional || name == strict; }
};

namespace relationship_types {
inline constexpr OoxmlName kOfficeDocument = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"};
inline constexpr OoxmlName kExtendedProperties = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties"};
inline constexpr OoxmlName kStyles = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/styles"};
inline constexpr OoxmlName kFootnotes = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/footnotes"};
inline constexpr OoxmlName kEndnotes = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/endnotes"};
inline constexpr OoxmlName kHyperlink = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink"};
inline constexpr OoxmlName kSharedStrings = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings"};
inline constexpr OoxmlName kWorksheet = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"};
inline constexpr OoxmlName kCalcChain = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/calcChain"};
// Macro projects are Microsoft's own, named alike in both classes.
inline constexpr OoxmlName kVbaProject = {"http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                                          "http://schemas.microsoft.com/office/2006/relationships/vbaProject"};
}  // namespace relationship_types

namespace namespaces {
// The namespace of r:id attributes, which name a relationship.
inline constexpr OoxmlName kRelationships = {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                                             "http://purl.oclc.org/ooxml/officeDocument/relationships"};
inline constexpr OoxmlName kWordprocessingml = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                                "http://purl.oclc.org/ooxml/wordprocessingml/main"};
inline constexpr OoxmlName kSpreadsheetml = {"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                                             "http://purl.oclc.org/ooxml/spreadsheetml/main"};
inline constexpr OoxmlName kMath = {"http://schemas.openxmlformats.org/officeDocument/2006/math",
                                    "http://purl.oclc.org/ooxml/officeDocument/math"};
inline constexpr OoxmlName kExtendedProperties = {
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
    "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"};
}  // namespace namespaces

}  // namespace parvello::office
