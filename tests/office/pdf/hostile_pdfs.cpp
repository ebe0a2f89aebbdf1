/*
 * Writes PDFs as text, object by object, and lists the active keys and names that a PDF holds.
 * Each builder hands its own objects to a common one-page frame, which takes numbers 1 to 5, so
 * they are numbered from 6 in the order given and refer to each other by those numbers. The two
 * lists of phrases go with the active file and keep the order in which its pieces are expected.
 * The scan at the end works on the objects of any PDF, so it can be run on a file before and after
 * a change.
 */
#include "tests/office/pdf/hostile_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "tests/office/pdf/test_pdfs.h"

namespace parvello::testing {

namespace {

// The length counts the data alone, without the line break before "endstream": "abc" gives 3.
std::string stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Objects 1 to 5: the catalog (with `catalog` in it), the page tree, the
// page (with `page`), its font and its content; `more` are objects 6, 7, ...
std::string one_page_pdf(const std::string& name, const std::string& catalog, const std::string& page,
                         const std::vector<std::string>& more) {
  // The position in this list is the object number less one, which the references in the strings
  // rely on. `name` goes into a PDF string as it is, so it must have no unbalanced parenthesis and
  // no backslash.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R " + page + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      stream("BT /F1 24 Tf 72 700 Td (" + name + ") Tj ET"),
  };
  objects.insert(objects.end(), more.begin(), more.end());
  return pdf_of_objects(objects);
}

std::string ref(int object) { return std::to_string(object) + " 0 R"; }

}  // namespace

// The order matters, as the test compares whole lists: the page's own actions first, then the
// annotations as /Annots lists them. The widget, object 13, gives two phrases: one for the /AA of
// its parent field and one for its own script.
const std::vector<std::string> kPageActiveContent = {
    "actions run when the page opens or closes (/AA)",
    "a link that runs JavaScript",
    "a link that runs a Launch action (it starts a program or opens a file)",
    "a chain of further actions (/Next) after a link",
    "an annotation's additional actions (/AA)",
    "a form field's additional actions (/AA)",
    "a form field that runs JavaScript",
    "an attached file",
};

const std::vector<std::string> kDocumentActiveContent = {
    "JavaScript run when the file opens (/OpenAction)",
    "actions run on the document's events (/AA)",
    "document-level JavaScript (/Names /JavaScript)",
    "embedded files (/Names /EmbeddedFiles)",
};

// There is a loop in each direction: following /Next goes 7, 8, 7 and so on, while going down by
// /First goes 7, 9, 9 and so on. A reader that guards only against one of them still never ends.
std::string pdf_with_cyclic_outline() {
  return one_page_pdf("Cyclic outline", "/Outlines 6 0 R", "",
                      {"<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>",
                       "<< /Title (First) /Parent 6 0 R /Dest [3 0 R /Fit] /Next 8 0 R /First 9 0 R /Last 9 0 R >>",
                       "<< /Title (Second) /Parent 6 0 R /Prev 7 0 R /Dest [3 0 R /Fit] /Next 7 0 R >>",
                       "<< /Title (Child) /Parent 7 0 R /Dest [3 0 R /Fit] /First 9 0 R /Last 9 0 R >>"});
}

// Level n is object 6 + n, so three levels are objects 7, 8 and 9. The parent is the object
// before, which for level 1 is the outline root, 6. `levels` must be at least 1, as the root
// always points to object 7.
std::string pdf_with_deep_outline(int levels) {
  constexpr int kFirstItem = 7;
  std::vector<std::string> more = {"<< /Type /Outlines /First " + ref(kFirstItem) + " /Last " + ref(kFirstItem) +
                                   " /Count 1 >>"};
  for (int level = 1; level <= levels; ++level) {
    const int object = kFirstItem + level - 1;
    std::string item = "<< /Title (Level " + std::to_string(level) + ") /Parent " + ref(object - 1) +
                       " /Dest [3 0 R /XYZ 0 792 0]";
    // The deepest item gets no /First, which ends the chain.
    if (level < levels) item += " /First " + ref(object + 1) + " /Last " + ref(object + 1) + " /Count 1";
    more.push_back(item + " >>");
  }
  return one_page_pdf("Deep outline", "/Outlines 6 0 R", "", more);
}

std::string pdf_with_active_content() {
  const std::string js = "<< /S /JavaScript /JS (app.alert\\(1\\)) >>";
  const std::string rect = "/Rect [72 500 300 520] ";
  // The numbers at the ends of the lines are object numbers; an object put in between shifts those
  // after it, and the references with them. Field 14 is reached through the form and through its
  // widget 13, not through /Annots. The attachment 15 and the embedded files 7 share the file
  // specification 8, whose data is stream 16.
  return one_page_pdf(
      "Active content",
      "/OpenAction " + js + " /AA << /WC " + js + " >> /Names << /JavaScript 6 0 R /EmbeddedFiles 7 0 R >> "
      "/AcroForm << /Fields [14 0 R] >>",
      "/AA << /O " + js + " >> /Annots [9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 15 0 R]",
      {
          "<< /Names [(hello) " + js + "] >>",                         // 6
          "<< /Names [(tool.exe) 8 0 R] >>",                           // 7
          "<< /Type /Filespec /F (tool.exe) /EF << /F 16 0 R >> >>",  // 8
          "<< /Type /Annot /Subtype /Link " + rect + "/A " + js + " >>",                                  // 9
          "<< /Type /Annot /Subtype /Link " + rect + "/A << /S /Launch /F (calc.exe) >> >>",              // 10
          "<< /Type /Annot /Subtype /Link " + rect +
              "/A << /S /URI /URI (https://example.com/) /Next << /S /Launch /F (cmd.exe) >> >> >>",      // 11
          "<< /Type /Annot /Subtype /Link " + rect + "/AA << /E " + js +
              " >> /A << /S /URI /URI (https://example.org/) >> >>",                                      // 12
          "<< /Type /Annot /Subtype /Widget " + rect + "/Parent 14 0 R /A " + js + " >>",                 // 13
          "<< /FT /Btn /T (Go) /Kids [13 0 R] /AA << /K " + js + " >> >>",                               // 14
          "<< /Type /Annot /Subtype /FileAttachment " + rect + "/FS 8 0 R >>",                            // 15
          stream("MZ not really a program"),                                                              // 16
      });
}

namespace {

// Notes what makes `object` active, and looks into its direct parts.
void note_active_names(QPDFObjectHandle object, std::set<std::string>& found) {
  // A stream is examined by its dictionary; its data is not searched.
  if (object.isStream()) object = object.getDict();
  if (object.isArray()) {
    for (QPDFObjectHandle item : object.aitems()) {
      // Indirect items are skipped because the caller passes every object of the file in turn.
      // This also keeps the recursion from following references round a loop.
      if (!item.isIndirect()) note_active_names(item, found);
    }
    return;
  }
  if (!object.isDictionary()) return;
  for (const char* key : {"/AA", "/JS", "/EmbeddedFiles", "/JavaScript", "/OpenAction"}) {
    if (object.hasKey(key)) found.insert(key);
  }
  // A bookmark has a /Next too; an action's leads to another action.
  if (object.hasKey("/Next") && object.hasKey("/S")) found.insert("/Next");
  // Actions carry their type in /S and annotations in /Subtype, so both are compared. /JavaScript
  // can thus be found as a key, in a name dictionary, or as an action's type.
  for (const char* name : {"/JavaScript", "/Launch", "/FileAttachment"}) {
    if (object.getKey("/S").isNameAndEquals(name) || object.getKey("/Subtype").isNameAndEquals(name)) {
      found.insert(name);
    }
  }
  for (auto& [key, value] : object.ditems()) {
    if (!value.isIndirect()) note_active_names(value, found);
  }
}

}  // namespace

std::set<std::string> active_names_in(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::set<std::string> found;
  // Goes through the file's objects and not down from the catalog, so an active object left behind
  // with nothing referring to it is found too.
  for (QPDFObjectHandle object : pdf.getAllObjects()) note_active_names(object, found);
  return found;
}

}  // namespace parvello::testing
