// A LinkableDocument that hands every member to a real one (a Word document
// or a workbook opened through its adapter), for tests to watch the links
// a scan adds or to fail one member.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/linkable_document.h"

namespace parvello::testing {

class ForwardingDocument : public LinkableDocument {
 public:
  explicit ForwardingDocument(LinkableDocument& inner) : inner_(inner) {}

  LinkerKind kind() const override { return inner_.kind(); }
  const std::string& chosen_path() const override { return inner_.chosen_path(); }
  Result<std::vector<TextUnit>> text_units() override { return inner_.text_units(); }
  Result<std::string> add_link(const NewLink& link) override { return inner_.add_link(link); }
  Result<std::vector<DocumentLink>> links() override { return inner_.links(); }
  Status set_link_path(std::size_t id, const std::string& path) override { return inner_.set_link_path(id, path); }
  Status save_as(const std::string& path, Replace replace) override { return inner_.save_as(path, replace); }
  Status export_pdf(const std::string& path) override { return inner_.export_pdf(path); }

 private:
  LinkableDocument& inner_;
};

}  // namespace parvello::testing
