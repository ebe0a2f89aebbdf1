// The parts of an open package as a format edits them: one model for .docx
// and .xlsx alike.
//
// PackageParts opens a Package and hands out its XML parts, each parsed on
// first use and kept until the package is written; the relationships of any
// part; and the content types. It adds parts (with their content type),
// removes them (with their relationships part and content type), and drops a
// macro project when a file is saved in a format that may not carry one.
// write() saves every change through Package::save_as, which copies every
// untouched part byte for byte.
//
// Part names take the archive's own spelling (Package::stored_name): a
// relationship naming "Word/Document.xml" reads, and on save replaces, the
// part stored as "word/document.xml". The package's conformance class
// (Transitional or Strict, conformance.h) is read from its officeDocument
// relationship; relationships we add are written in it.
//
// Entry points (each throws OfficeError on failure):
//   PackageParts(path)       opens the package (Package::open's errors)
//   main_part()              the part the package's officeDocument
//                            relationship names, or nothing
//   part(name)               the parsed part ("The package has no part ...",
//                            "... is not well-formed XML", size limits)
//   relationships(part)      the part's relationships (empty when it has none)
//   add_part / remove_part   parts with their content types
//   drop_macros(main, type)  a macro-free package
//   write(target)            the package with every change, atomically
//   reopen(path)             reads from `path` from now on, changes written
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "office/opc/conformance.h"
#include "office/opc/package.h"
#include "office/opc/relationships.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

class PackageParts {
 public:
  explicit PackageParts(const std::string& path);

  const Package& package() const { return package_; }
  Conformance conformance() const { return conformance_; }
  std::optional<std::string> main_part();

  // True for a part in the archive (not removed) or added since.
  bool has_part(const std::string& name) const;
  XmlPart& part(const std::string& name);
  // Adds a new part (already well-formed XML) with an Override for its
  // content type, and returns it.
  XmlPart& add_part(const std::string& name, const std::string& xml, const char* content_type);
  // A name for a new part in `folder` ("word/"): `stem` + `extension`
  // ("styles.xml"), or with a number ("styles1.xml") when that is taken.
  std::string free_part_name(const std::string& folder, const std::string& stem,
                             const std::string& extension) const;
  // Leaves the part, its relationships part and its Override out of the
  // package from now on.
  void remove_part(const std::string& name);

  Relationships& relationships(const std::string& part_name);
  XmlPart& content_types();

  // Removes the macro project that `main_part` relates to, with the parts
  // it relates to (its signatures), and gives the main part the content type
  // `plain_main_type` (a macro-enabled workbook or document, or a template,
  // becomes a plain one).
  void drop_macros(const std::string& main_part, const char* plain_main_type);

  void write(Env& env, const std::string& target, Replace replace) const;
  void reopen(const std::string& path);

 private:
  std::string stored(const std::string& name) const { return package_.stored_name(name); }
  Conformance read_conformance();

  Package package_;
  Conformance conformance_ = Conformance::transitional;
  std::map<std::string, std::unique_ptr<XmlPart>> parts_;
  std::map<std::string, std::unique_ptr<Relationships>> relationships_;
  std::set<std::string> removed_;
};

}  // namespace parvello::office
