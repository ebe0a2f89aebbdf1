// PDFs made for the tests with QPDF: pages whose link annotations carry the
// URIs a test asks for, in the structural forms real files use.
#pragma once

#include <qpdf/Constants.h>

#include <filesystem>
#include <string>
#include <vector>

namespace parvello::testing {

// How a link's objects are laid out in the file.
enum class LinkForm {
  plain,             // an indirect annotation with a direct /A holding a direct /URI
  indirect_action,   // /A is an indirect object
  indirect_uri,      // /URI is an indirect string object
  direct_annotation  // the annotation dictionary sits directly in /Annots
};

struct TestLink {
  std::string uri;
  LinkForm form = LinkForm::plain;
};

struct TestPdf {
  std::vector<std::vector<TestLink>> pages;
  bool indirect_annots = false;  // /Annots of every page an indirect array
  std::string info_subject;      // a /Subject in the document information, when not empty
  std::string content;           // the data of every page's (uncompressed) content stream
  qpdf_object_stream_e object_streams = qpdf_o_disable;
};

void write_test_pdf(const std::filesystem::path& path, const TestPdf& layout);

// A PDF of `pages` empty pages.
void write_blank_pdf(const std::filesystem::path& path, int pages);

// A PDF of these objects, numbered from 1 (the first is the catalog), with
// a correct cross-reference table: for objects QPDF would never write.
std::string pdf_of_objects(const std::vector<std::string>& objects);

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

// What `qpdf --check` prints when it finds a problem, or "" for a clean file.
std::string qpdf_check_problems(const std::filesystem::path& path);

// What `pdftotext` reads on page `page` (from 1): what a reader of the page sees.
std::string pdf_page_text(const std::filesystem::path& path, int page);

// The /Subject of the document information and the data of page 1's content stream.
std::string info_subject(const std::filesystem::path& path);
std::string first_page_content(const std::filesystem::path& path);

}  // namespace parvello::testing
