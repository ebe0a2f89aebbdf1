#include "link/pdf_output.h"

#include <filesystem>

#include "core/trace.h"
#include "office/files/output_plan.h"
#include "office/pdf/pdf_link_repair.h"
#include "office/pdf/pdf_links.h"

namespace parvello {

namespace {

// The census of the PDF's links, and the rewrite when an exporter encoded
// the "#" of a page. Links that cannot be read are a warning here; whether
// the PDF is kept is for the check of its links against the document's
// (make_pdf_links_right), which refuses it when the document has links.
Status make_page_links_literal(Env& env, const std::string& pdf, LinkerKind kind, RunOutcome& outcome) {
  trace("");
  trace(kind == LinkerKind::word ? "=== ANALYZING WORD'S OUTPUT ===" : "=== ANALYZING THE EXPORTED PDF ===");
  try {
    const office::LinkCensus census = office::census_pdf_links(pdf);
    if (!census.needs_fix) {
      trace("✅ No fix needed - links already in correct format");
      return Status();
    }
    trace("");
    trace("🔧 APPLYING MANUAL FIX...");
    if (!office::fix_word_pdf_encoding(env, pdf)) {
      trace("❌ Manual fix failed");
      return Status::failed("its page links could not be made relative");
    }
    trace("✅ Manual fix applied successfully!");
    trace("🎉 Links should now work in both Chrome and Adobe!");
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Link analysis error: ") + e.what());
    outcome.warnings.push_back(std::string("Could not read the links of the PDF: ") + e.what());
    return Status();
  }
}

Status export_checked(LinkableDocument& document, LinkFolder& links, OutputFile& file, Env& env,
                      RunOutcome& outcome) {
  if (Status exported = document.export_pdf(file.temporary_path()); !exported.ok()) return exported;
  if (Status literal = make_page_links_literal(env, file.temporary_path(), document.kind(), outcome); !literal.ok()) return literal;
  // Every link of the PDF must point where the document's link points.
  Result<std::vector<std::string>> targets = links.targets();
  if (!targets.ok()) return targets.status();
  return office::make_pdf_links_right(env, file.temporary_path(), *targets);
}

}  // namespace

Status write_linked_pdf(LinkableDocument& document, LinkFolder& links, const std::string& path, Replace replace,
                        Env& env, RunOutcome& outcome) {
  trace("");
  trace(document.kind() == LinkerKind::word ? "=== WORD PDF EXPORT + MANUAL FIX ===" : "=== PDF EXPORT ===");
  trace("  Target path: " + path);
  // Said plainly, before the export fails on it in its own words.
  if (Status place = office::check_may_create(path); !place.ok()) return place;
  // "a/./b/../c" is "a/c": no folder the path only passes through is made.
  const std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
  if (Status made = env.create_folders(target.parent_path().string()); !made.ok()) return made;
  if (Status followed = links.follow(target.string(), outcome); !followed.ok()) return followed;

  Result<std::unique_ptr<OutputFile>> file = env.begin_output(target.string());
  if (!file.ok()) return file.status();
  if (Status exported = export_checked(document, links, **file, env, outcome); !exported.ok()) {
    trace("❌ " + exported.message());
    return exported;
  }
  if (Status committed = (*file)->commit(replace); !committed.ok()) return committed;
  trace("✅ PDF saved: " + path);
  return Status();
}

}  // namespace parvello
