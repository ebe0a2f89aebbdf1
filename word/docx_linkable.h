// A Word document as the linker sees it: a working copy of the chosen
// .docx, .docm or .doc, read and edited through our own Word layer
// (office/docx/docx_document.h).
//
// The working copy is the chosen file copied into a private folder under the
// name "{stem}_with_links{ext}" ("_with_bates_links" in Bates mode); the
// chosen file itself is only ever read, and the copy goes with the object.
// Its text units are the body paragraphs (table cells included), then the
// footnotes, then the endnotes, each as Word shows its text: a paragraph
// ends with its paragraph mark, a note reference or a picture stands as one
// placeholder character. A link goes in with the path as its address and a
// page as the sub-address "page=N", in the blue underlined look of a
// hyperlink, or black and plain when links are to be hidden. The document
// written out has an empty hyperlink base, so that its relative links
// resolve against the folder it lies in.
//
//   DocxLinkable::open(env, chosen, mode)
//     the document, or "Could not open document: {reason}" (a file that is
//     no Word document, a damaged or password-protected one) naming the
//     chosen file
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/linkable_document.h"
#include "core/link_settings.h"
#include "office/docx/docx_document.h"

namespace parvello {

class DocxLinkable : public LinkableDocument {
 public:
  [[nodiscard]] static Result<std::unique_ptr<DocxLinkable>> open(Env& env, const std::string& chosen_path,
                                                                  LinkMode mode);

  LinkerKind kind() const override { return LinkerKind::word; }
  const std::string& chosen_path() const override { return chosen_path_; }
  const std::string& working_copy_path() const { return working_copy_path_; }

  Result<std::vector<TextUnit>> text_units() override;
  Result<std::string> add_link(const NewLink& link) override;
  Result<std::vector<DocumentLink>> links() override;
  Status set_link_path(std::size_t id, const std::string& path) override;
  Status save_as(const std::string& path, Replace replace) override;
  Status export_pdf(const std::string& path) override;

 private:
  // Where a unit's text begins in its story, and the text itself (to turn
  // the scan's byte offsets into the story's character positions).
  struct Place {
    office::Story story;
    long start = 0;
    std::string text;
  };

  DocxLinkable(std::string chosen_path, PrivateFolder folder, std::string working_copy_path,
               std::unique_ptr<office::DocxDocument> document);
  void add_story_units(office::Story story, std::vector<TextUnit>& units);

  std::string chosen_path_;
  PrivateFolder folder_;  // holds the working copy
  std::string working_copy_path_;
  std::unique_ptr<office::DocxDocument> document_;
  std::vector<Place> places_;
  std::vector<office::HyperlinkRef> links_;  // as links() last listed them
};

}  // namespace parvello
