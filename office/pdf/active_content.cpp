/*
 * Lists the active content of a PDF or takes it out, with one walk serving both. The walk looks at
 * the catalog, at a page with its annotations, or at a single annotation, and adds each piece to
 * one list; in remove mode it also changes the objects it visits. The reading function runs it
 * over the whole file and turns exceptions into a corrupt status, while the removal functions each
 * run a fresh walk over the part they are given and hand back what it noted.
 */
#include "office/pdf/active_content.h"

#include <set>

#include "office/files/office_error.h"
#include "office/pdf/active_content_removal.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// Form fields nest; no real form nests this deep, and a loop of /Parent
// entries ends here.
constexpr int kMaxFieldDepth = 32;

enum class Mode { find, remove };

// Actions that only go somewhere: a page of this file, a web address,
// another PDF (which the link checks and the filing judge as links), a
// viewer command ("next page").
bool only_goes_somewhere(QPDFObjectHandle action) {
  QPDFObjectHandle type = action.getKey("/S");
  // An action whose /S is missing or is no name matches none of these and so counts as active.
  for (const char* allowed : {"/GoTo", "/URI", "/GoToR", "/GoToE", "/Named"}) {
    if (type.isNameAndEquals(allowed)) return true;
  }
  return false;
}

// "JavaScript", "a Launch action (it starts a program or opens a file)",
// "a SubmitForm action".
std::string action_words(QPDFObjectHandle action) {
  QPDFObjectHandle type = action.getKey("/S");
  if (!type.isName()) return "an action of no known type";
  if (type.isNameAndEquals("/JavaScript")) return "JavaScript";
  if (type.isNameAndEquals("/Launch")) return "a Launch action (it starts a program or opens a file)";
  return "a " + type.getName().substr(1) + " action";
}

class ActiveContentWalk {
 public:
  explicit ActiveContentWalk(Mode mode) : mode_(mode) {}

  void document(QPDF& pdf);
  void page(QPDFObjectHandle page, int number);
  // Whether the annotation stays.
  bool annotation(QPDFObjectHandle annotation, int page);
  std::vector<ActiveContent> found;

 private:
  // Notes `what` and, when removing, takes `key` out of `holder`.
  void take(QPDFObjectHandle holder, const char* key, int page, const std::string& what) {
    found.push_back({page, what});
    // The handle is a copy, but it refers to the same PDF object, so the removal changes the
    // document.
    if (mode_ == Mode::remove) holder.removeKey(key);
  }
  void field_parents(QPDFObjectHandle widget, int page);

  Mode mode_;
  // Kept for the whole walk, so a field with widgets on several pages is noted once, under the
  // first page that leads to it.
  std::set<QPDFObjGen> fields_seen_;
};

void ActiveContentWalk::document(QPDF& pdf) {
  QPDFObjectHandle root = pdf.getRoot();
  QPDFObjectHandle on_open = root.getKey("/OpenAction");
  // A destination array may stand here in place of an action; it goes to a page and stays.
  if (on_open.isDictionary()) {
    // Stricter than only_goes_somewhere: on opening, even a /URI or /Named action is reported.
    if (!on_open.getKey("/S").isNameAndEquals("/GoTo")) {
      take(root, "/OpenAction", 0, action_words(on_open) + " run when the file opens (/OpenAction)");
    } else if (on_open.hasKey("/Next")) {
      take(on_open, "/Next", 0, "a chain of further actions (/Next) run when the file opens");
    }
  }
  if (root.hasKey("/AA")) take(root, "/AA", 0, "actions run on the document's events (/AA)");
  QPDFObjectHandle names = root.getKey("/Names");
  if (!names.isDictionary()) return;
  if (names.hasKey("/JavaScript")) take(names, "/JavaScript", 0, "document-level JavaScript (/Names /JavaScript)");
  if (names.hasKey("/EmbeddedFiles")) take(names, "/EmbeddedFiles", 0, "embedded files (/Names /EmbeddedFiles)");
}

void ActiveContentWalk::page(QPDFObjectHandle page, int number) {
  if (page.hasKey("/AA")) take(page, "/AA", number, "actions run when the page opens or closes (/AA)");
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  bool dropped = false;
  for (QPDFObjectHandle item : annots.aitems()) {
    if (annotation(item, number)) {
      kept.appendItem(item);
    } else {
      dropped = true;
    }
  }
  // The array is replaced after the loop, and only if an annotation went; otherwise the page keeps
  // the one it had.
  if (dropped && mode_ == Mode::remove) page.replaceKey("/Annots", kept);
}

bool ActiveContentWalk::annotation(QPDFObjectHandle annotation, int page) {
  if (!annotation.isDictionary()) return true;
  QPDFObjectHandle subtype = annotation.getKey("/Subtype");
  if (subtype.isNameAndEquals("/FileAttachment")) {
    found.push_back({page, "an attached file"});
    // The result says whether the annotation stays, so noting alone gives true and removing gives
    // false.
    return mode_ == Mode::find;
  }
  if (annotation.hasKey("/AA")) take(annotation, "/AA", page, "an annotation's additional actions (/AA)");
  if (subtype.isNameAndEquals("/Widget")) field_parents(annotation, page);
  QPDFObjectHandle action = annotation.getKey("/A");
  if (!action.isDictionary()) return true;
  if (only_goes_somewhere(action)) {
    // The chain goes whatever its actions are, even another /GoTo; the first action stays in
    // place.
    if (action.hasKey("/Next")) take(action, "/Next", page, "a chain of further actions (/Next) after a link");
    return true;
  }
  if (subtype.isNameAndEquals("/Link")) {
    found.push_back({page, "a link that runs " + action_words(action)});
    return mode_ == Mode::find;
  }
  const std::string holder = subtype.isNameAndEquals("/Widget") ? "a form field" : "an annotation";
  take(annotation, "/A", page, holder + " that runs " + action_words(action));
  return true;
}

void ActiveContentWalk::field_parents(QPDFObjectHandle widget, int page) {
  QPDFObjectHandle field = widget.getKey("/Parent");
  for (int depth = 0; depth < kMaxFieldDepth && field.isDictionary(); ++depth) {
    // Direct objects all report the same object number, 0, so only indirect ones can be told
    // apart. A field seen before ends the climb, because its parents were visited after it then.
    if (field.isIndirect() && !fields_seen_.insert(field.getObjGen()).second) return;
    if (field.hasKey("/AA")) take(field, "/AA", page, "a form field's additional actions (/AA)");
    field = field.getKey("/Parent");
  }
}

}  // namespace

std::vector<ActiveContent> active_content_of(QPDF& pdf, const std::string& path) {
  const std::string what = "Could not read PDF " + path;
  ActiveContentWalk walk(Mode::find);
  walk.document(pdf);
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  // What QPDF repaired in the page tree hides nothing; from here on an
  // object it drops may have been active content.
  pdf.getWarnings();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    walk.page(pages[i], static_cast<int>(i) + 1);
    // Checked after each page, so that the error can name it.
    throw_on_new_warnings(pdf, what + " (page " + std::to_string(i + 1) + ")");
  }
  return walk.found;
}

Result<std::vector<ActiveContent>> read_pdf_active_content(const std::string& path) {
  try {
    // The opened PDF lasts until this expression ends; the result holds numbers and strings,
    // nothing that refers to it.
    return active_content_of(*open_pdf(path), path);
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read PDF " + path + ": " + error.what());
  }
}

bool remove_annotation_active_content(QPDFObjectHandle annotation, int page_number,
                                      std::vector<ActiveContent>& removed) {
  ActiveContentWalk walk(Mode::remove);
  // When this is false, the page's /Annots still holds the annotation, and the caller has to leave
  // it out.
  const bool stays = walk.annotation(annotation, page_number);
  removed.insert(removed.end(), walk.found.begin(), walk.found.end());
  return stays;
}

std::vector<ActiveContent> remove_page_active_content(QPDFObjectHandle page, int page_number) {
  ActiveContentWalk walk(Mode::remove);
  // Unlike the removal from one annotation, this rewrites the page's /Annots itself when an
  // annotation goes.
  walk.page(page, page_number);
  return walk.found;
}

std::vector<ActiveContent> remove_document_active_content(QPDF& pdf) {
  ActiveContentWalk walk(Mode::remove);
  walk.document(pdf);
  return walk.found;
}

}  // namespace parvello::office
