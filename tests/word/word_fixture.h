// The common set-up of the Word linker tests: a temporary folder for the
// brief and the exhibits, the brief written as a real .docx and opened
// through the Word adapter, and the links of the document read back once
// it is written.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/office/docx/docx_fixtures.h"
#include "tests/support/linking.h"
#include "tests/support/temp_folder.h"
#include "word/docx_linkable.h"

namespace parvello::testing {

class WordTest : public ::testing::Test {
 protected:
  TempFolder folder;
  TempFolder out;

  // Writes the brief (lines as write_brief takes them) into the folder and
  // opens it; fails the test when the adapter refuses it.
  std::unique_ptr<DocxLinkable> open_brief(const std::vector<std::string>& lines, const std::string& name = "Brief.docx",
                                           LinkMode mode = LinkMode::exhibit) {
    write_brief(folder.file(name), lines);
    Result<std::unique_ptr<DocxLinkable>> opened = DocxLinkable::open(office::system_env(), folder.file(name), mode);
    EXPECT_TRUE(opened.ok()) << opened.status().message();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  // The exhibit folder is the brief's own, unless told otherwise.
  LinkOptions options(LinkMode mode = LinkMode::exhibit) const {
    LinkOptions link;
    link.mode = mode;
    if (mode == LinkMode::bates) link.bates_prefix = "VORNA_";
    link.exhibit_folder = folder.str();
    return link;
  }

  LinkOptions page_options(const std::string& example = "Ex. 5 at p. 12", const std::string& page = "12") const {
    LinkOptions link = options();
    link.page_links = true;
    link.page_example = example;
    link.page_number = page;
    return link;
  }

  // Writes the document (beside nothing of the user's) and reads its links
  // back.
  std::vector<Placed> placed(LinkableDocument& document) {
    const std::string written = out.file("Linked-" + std::to_string(++saves_) + ".docx");
    const Status saved = document.save_as(written, Replace::no);
    EXPECT_TRUE(saved.ok()) << saved.message();
    return saved.ok() ? links_of_docx(written) : std::vector<Placed>{};
  }

 private:
  int saves_ = 0;
};

}  // namespace parvello::testing
