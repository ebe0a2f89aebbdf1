// The common set-up of the run tests: a folder holding a brief (a real
// .docx) and its exhibits, the brief opened through the Word adapter, and a
// document whose PDF export writes bytes the test chooses (or fails), so
// that the run's handling of the PDF is shown without LibreOffice.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/office/docx/docx_fixtures.h"
#include "tests/support/forwarding_document.h"
#include "tests/support/linking.h"
#include "tests/support/temp_folder.h"
#include "word/docx_linkable.h"

namespace parvello::testing {

// A document whose export writes `bytes` where it is told, or fails with
// `failure`; everything else is the real document's.
class ExportedAs : public ForwardingDocument {
 public:
  ExportedAs(LinkableDocument& inner, std::string bytes) : ForwardingDocument(inner), bytes_(std::move(bytes)) {}
  ExportedAs(LinkableDocument& inner, Status failure) : ForwardingDocument(inner), failure_(std::move(failure)) {}

  Status export_pdf(const std::string& path) override {
    exported_to = path;
    if (!failure_.ok()) return failure_;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes_;
    return Status();
  }

  std::optional<std::string> exported_to;

 private:
  std::string bytes_;
  Status failure_;
};

// Every entry below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> tree_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RunTest : public ::testing::Test {
 protected:
  TempFolder folder;

  // Writes the brief and opens it; fails the test when the adapter refuses.
  std::unique_ptr<DocxLinkable> open_brief(const std::vector<std::string>& lines, Env& env = office::system_env(),
                                           const std::string& name = "Brief.docx") {
    write_brief(folder.file(name), lines);
    Result<std::unique_ptr<DocxLinkable>> opened = DocxLinkable::open(env, folder.file(name), LinkMode::exhibit);
    EXPECT_TRUE(opened.ok()) << opened.status().message();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  LinkOptions options() const {
    LinkOptions link;
    link.exhibit_folder = folder.str();
    return link;
  }

  // The Word document's outputs in the folder, as the desktop program names
  // the document in its messages.
  OutputPaths outputs(const std::string& document, const std::optional<std::string>& pdf = std::nullopt) const {
    OutputPaths paths;
    paths.document = folder.file(document);
    paths.document_role = "Word document";
    if (pdf) paths.pdf = folder.file(*pdf);
    return paths;
  }
};

}  // namespace parvello::testing
