// The Word scan on a 500-page brief: 5,000 paragraphs, 5,000 exhibit
// citations (4,500 in the body, 500 in footnotes), 500 footnotes, against a
// folder of 2,000 exhibit files, compared in the same run with the floor of
// opening and saving the same document unchanged.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own:
//   floor         Documents.Open + SaveAs2, nothing changed
//   scan + save   Documents.Open of a working document, the scan (which saves
//                 it once), the output written as the save does it (SaveAs2,
//                 then the hyperlink base emptied and saved again)
//   desktop run   the whole run: working copy beside the brief, scan, output
//   PDF export    the linked output exported through LibreOffice, for the record
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/trace.h"
#include "office/prompts/scripted_prompts.h"
#include "word/automation.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;

namespace {

constexpr int kParagraphs = 5000;
constexpr int kFootnotes = 500;
constexpr int kExhibits = 2000;
constexpr int kRepetitions = 3;

const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string run(const std::string& text, const char* props = "") {
  return std::string("<w:r>") + props + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Filler prose of a legal brief, about sixty words.
const std::string kProse =
    "The record shows that the parties negotiated the agreement over several months, exchanged "
    "drafts through counsel, and executed the final version only after the board approved the "
    "transaction; nothing in the correspondence suggests that either side understood the "
    "indemnity clause to reach claims of the kind now asserted by the plaintiff ";

// Citation forms as briefs write them; some carry a page.
std::string citation(int n) {
  int exhibit = n % kExhibits + 1;
  switch (n % 5) {
    case 0: return "(Ex. " + std::to_string(exhibit) + " at p. " + std::to_string(n % 40 + 1) + ")";
    case 1: return "(see Exhibit " + std::to_string(exhibit) + ")";
    case 2: return "(Ex. " + std::to_string(exhibit) + ", at p. " + std::to_string(n % 30 + 2) + ")";
    case 3: return "(Ex. " + std::to_string(exhibit) + ")";
    default: return "(Ex." + std::to_string(exhibit) + ")";
  }
}

std::string document_xml() {
  std::string body;
  body.reserve(kParagraphs * 600);
  int footnote = 0;
  for (int p = 0; p < kParagraphs; ++p) {
    body += "<w:p>";
    if (p % 10 == 0) {
      // A heading every ten paragraphs, without a citation.
      body += "<w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>" +
              run("Argument " + std::to_string(p / 10 + 1), "<w:rPr><w:b/></w:rPr>");
    } else {
      body += run(kProse.substr(0, 180)) + run(kProse.substr(180), "<w:rPr><w:i/></w:rPr>") +
              run(" " + citation(p) + ".");
      if (p % 10 == 5 && footnote < kFootnotes) {
        body += "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"" +
                std::to_string(++footnote) + "\"/></w:r>";
      }
    }
    body += "</w:p>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"") + kW +
         "\" xmlns:r=\"" + kR + "\"><w:body>" + body +
         "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>";
}

std::string footnotes_xml() {
  std::string notes =
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
      "</w:footnote>";
  for (int f = 1; f <= kFootnotes; ++f) {
    notes += "<w:footnote w:id=\"" + std::to_string(f) + "\"><w:p>" +
             run("The same point appears in the deposition " + citation(f * 7 + 3) + ".") + "</w:p></w:footnote>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"") + kW +
         "\" xmlns:r=\"" + kR + "\">" + notes + "</w:footnotes>";
}

void write_brief(const std::string& path) {
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "<Override PartName=\"/word/footnotes.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "footnotes\" Target=\"footnotes.xml\"/></Relationships>"},
      {"word/document.xml", document_xml()},
      {"word/footnotes.xml", footnotes_xml()},
  };
  parvello::bench::write_package(path, parts);
}

// The median time and the largest peak of several runs.
Measure repeated(const std::function<int()>& work) {
  std::vector<Measure> runs;
  for (int i = 0; i < kRepetitions; ++i) runs.push_back(in_child(work));
  std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  Measure result = runs[runs.size() / 2];
  for (const Measure& m : runs) {
    result.peak_kb = std::max(result.peak_kb, m.peak_kb);
    result.status = std::max(result.status, m.status);
  }
  return result;
}

void report(const char* what, const Measure& m) {
  std::printf("  %-14s %8.3f s   peak %6.1f MB%s\n", what, m.seconds, m.peak_kb / 1024.0,
              m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  parvello::set_trace_enabled(false);
  fs::path work = fs::temp_directory_path() / ("parvello-bench-word-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  const std::string brief = (work / "Brief.docx").string();
  const std::string exhibits = (work / "Exhibits").string();
  write_brief(brief);
  for (int n = 1; n <= kExhibits; ++n) {
    std::string name = "Ex. " + std::to_string(n) + (n % 3 == 0 ? " - Deposition Transcript.pdf" : ".pdf");
    std::ofstream(work / "Exhibits" / name) << "";
  }
  // An exhibit folder is not written to while a brief is linked; let its
  // time stamps settle as they would have (see core/folder_listing.cpp).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("bench_word_scan: %d paragraphs, %d footnotes, %d citations, %d exhibit files, %.0f KB brief\n",
              kParagraphs, kFootnotes, kParagraphs - kParagraphs / 10 + kFootnotes, kExhibits,
              fs::file_size(brief) / 1024.0);
  std::fflush(stdout);

  const std::string out = (work / "Out.docx").string();

  Measure floor = repeated([&] {
    auto app = parvello::word::create_application("Word.Application");
    auto document = app->documents().open(brief, false);
    document->save_as2(out);
    return 0;
  });

  parvello::LinkSettings settings;
  settings.exhibit_folder = exhibits;
  settings.page_automation = true;
  settings.exemplary_citation = "Ex. 5 at p. 12";
  settings.exemplary_page_number = 12;

  Measure scan = repeated([&] {
    parvello::ScriptedPrompts prompts;
    parvello::WordAutoLinkerCOM linker(prompts);
    // The scan saves into the working copy that opening makes, not the brief.
    if (!linker.open_document(brief).ok()) throw std::runtime_error("the brief could not be opened");
    linker.configure(settings);
    auto before = std::chrono::steady_clock::now();
    int count = linker.process_document(nullptr);
    if (!linker.write_word_output(out).ok()) throw std::runtime_error("the output could not be saved");
    std::printf("    %d links; scan + save alone %.3f s\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    return count == 0 ? 3 : 0;
  });

  Measure desktop = in_child([&] {
    parvello::ScriptedPrompts prompts;
    parvello::WordAutoLinkerCOM linker(prompts);
    prompts.open_file_answers.push_back(brief);
    if (!linker.select_word_document()) throw std::runtime_error("the brief could not be opened");
    linker.configure(settings);
    int count = linker.process_document(nullptr);
    if (!linker.write_word_output(out).ok()) throw std::runtime_error("the output could not be saved");
    linker.cleanup();
    std::printf("    desktop run: %d links\n", count);
    return 0;
  });

  Measure pdf = in_child([&] {
    auto app = parvello::word::create_application("Word.Application");
    auto document = app->documents().open(out, false);
    document->export_as_fixed_format((work / "Out.pdf").string(), 17);
    return 0;
  });

  std::printf("  median of %d runs, each phase in its own process:\n", kRepetitions);
  report("floor", floor);
  report("scan + save", scan);
  report("desktop run", desktop);
  report("PDF export", pdf);
  std::printf("  (the PDF export's peak is LibreOffice's)\n");
  double ratio = scan.seconds / floor.seconds;
  std::printf("  ratio scan + save / floor: %.2fx (goal: at most 2x)%s\n", ratio, ratio <= 2.0 ? "" : "   MISSED");
  std::printf("  peak memory goal: under 150 MB%s\n",
              std::max({floor.peak_kb, scan.peak_kb, desktop.peak_kb}) < 150 * 1024 ? "" : "   MISSED");

  std::error_code ec;
  fs::remove_all(work, ec);
  return floor.status == 0 && scan.status == 0 && desktop.status == 0 ? 0 : 1;
}
