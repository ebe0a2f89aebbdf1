#include "office/pdf/pdf_volumes.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <qpdf/Pl_Count.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>
#include <set>

#include "office/pdf/pdf_destinations.h"
#include "office/pdf/pdf_outline.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/pdfa.h"
#include "office/pdf/qpdf_files.h"
#include "office/pdf/text_sheet.h"

namespace parvello::office {

namespace {

// Keys that lead away from what a page shows: up the page tree, from an
// annotation to its page, and to the pages links and article beads go to.
bool leads_away(const std::string& key) {
  return key == "/Parent" || key == "/P" || key == "/Dest" || key == "/D" || key == "/B";
}

long long id_of(QPDFObjGen object) { return static_cast<long long>(object.getObj()) * 65536 + object.getGen(); }

// What the writer makes of a stream that is not compressed: it compresses it.
long long compressed_size(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getRawStreamData();
  Pl_Discard discard;
  Pl_Count count("count", &discard);
  Pl_Flate flate("flate", &count, Pl_Flate::a_deflate);
  flate.write(data->getBuffer(), data->getSize());
  flate.finish();
  return count.getCount();
}

// The bytes an object takes in a file, its direct parts included.
long long bytes_of(QPDFObjectHandle object) {
  if (!object.isStream()) return static_cast<long long>(object.unparseResolved().size());
  constexpr long long kStreamKeywords = 17;  // "stream\n" and "\nendstream"
  QPDFObjectHandle dict = object.getDict();
  const long long head = static_cast<long long>(dict.unparse().size()) + kStreamKeywords;
  if (!dict.hasKey("/Filter")) return head + compressed_size(object);
  QPDFObjectHandle length = dict.getKey("/Length");
  return head + (length.isInteger() ? length.getIntValue()
                                    : static_cast<long long>(object.getRawStreamData()->getSize()));
}

class CostReader {
 public:
  std::vector<PdfObjectCost> read(QPDFObjectHandle page) {
    std::vector<PdfObjectCost> costs;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> todo = {page};
    while (!todo.empty()) {
      QPDFObjectHandle object = todo.back();
      todo.pop_back();
      if (object.isIndirect()) {
        if (!seen.insert(object.getObjGen()).second) continue;
        costs.push_back({id_of(object.getObjGen()), cost_of(object)});
      }
      push_parts(object, todo);
    }
    return costs;
  }

 private:
  long long cost_of(QPDFObjectHandle object) {
    auto [known, added] = bytes_.try_emplace(object.getObjGen(), 0);
    if (added) known->second = bytes_of(object);
    return known->second;
  }

  static void push_parts(QPDFObjectHandle object, std::vector<QPDFObjectHandle>& todo) {
    if (object.isArray()) {
      for (QPDFObjectHandle item : object.aitems()) todo.push_back(item);
      return;
    }
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) return;
    for (auto& [key, value] : dict.ditems()) {
      if (!leads_away(key)) todo.push_back(value);
    }
  }

  std::map<QPDFObjGen, long long> bytes_;
};

QPDFObjectHandle file_entry(const std::string& name) {
  QPDFObjectHandle entry = QPDFObjectHandle::parse("<< /Type /Filespec >>");
  entry.replaceKey("/F", QPDFObjectHandle::newUnicodeString(name));
  entry.replaceKey("/UF", QPDFObjectHandle::newUnicodeString(name));
  return entry;
}

// Where each page of the whole lies: its volume and its page there.
struct PagePlace {
  std::size_t volume = 0;
  int page = 0;
};

std::vector<PagePlace> page_places(const std::vector<PdfVolume>& volumes, int page_count) {
  std::vector<PagePlace> places(static_cast<std::size_t>(page_count));
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    const int cover = volumes[v].cover ? 1 : 0;
    for (int i = 0; i < volumes[v].page_count; ++i) {
      places.at(static_cast<std::size_t>(volumes[v].first_page + i)) = {v, cover + i};
    }
  }
  return places;
}

// Gives every link of `whole` the destination it names; a link to a page of
// another volume goes to that volume's file. Returns how many do.
int point_links_at_volumes(QPDF& whole, const std::vector<PdfVolume>& volumes) {
  const std::vector<QPDFObjectHandle>& pages = whole.getAllPages();
  const std::vector<PagePlace> places = page_places(volumes, static_cast<int>(pages.size()));
  const PageNumbers numbers(whole);
  const NamedDestinations names(whole);
  int across = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    QPDFObjectHandle page = pages[p];
    QPDFObjectHandle annotations = page.getKey("/Annots");
    if (!annotations.isArray()) continue;
    for (QPDFObjectHandle link : annotations.aitems()) {
      if (!link.isDictionary() || !link.getKey("/Subtype").isNameAndEquals("/Link")) continue;
      QPDFObjectHandle dest = explicit_destination(names, link_destination(link));
      const std::optional<int> target = dest.isNull() ? std::nullopt : destination_page(numbers, dest);
      if (!target) continue;
      const PagePlace& there = places[static_cast<std::size_t>(*target)];
      link.removeKey("/A");
      if (there.volume == places[p].volume) {
        link.replaceKey("/Dest", destination_to(pages[static_cast<std::size_t>(*target)], dest));
        continue;
      }
      std::vector<QPDFObjectHandle> view = dest.getArrayAsVector();
      view.front() = QPDFObjectHandle::newInteger(there.page);
      QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /GoToR >>");
      action.replaceKey("/F", file_entry(volumes[there.volume].name));
      action.replaceKey("/D", QPDFObjectHandle::newArray(view));
      link.removeKey("/Dest");
      link.replaceKey("/A", action);
      ++across;
    }
  }
  return across;
}

QPDFObjectHandle page_labels_of(QPDF& whole, const PdfVolume& volume) {
  std::vector<QPDFObjectHandle> nums;
  if (volume.numbered_from) {
    QPDFObjectHandle numbered = QPDFObjectHandle::parse("<< /S /D >>");
    numbered.replaceKey("/St", QPDFObjectHandle::newInteger(*volume.numbered_from));
    nums = {QPDFObjectHandle::newInteger(0), numbered};
  } else {
    const int cover = volume.cover ? 1 : 0;
    if (cover) nums = {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::parse("<< /P (Cover) >>")};
    QPDFPageLabelDocumentHelper(whole).getLabelsForPageRange(
        volume.first_page, volume.first_page + volume.page_count - 1, cover, nums);
  }
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Nums", QPDFObjectHandle::newArray(nums));
  return tree;
}

// Writes one volume; returns its facts as written. With `pdfa`, the fonts
// that keep it from being PDF/A are added to `fonts_not_pdfa`.
PdfFacts write_volume(Env& env, QPDF& whole, PageSize sheet_size, const PdfVolume& volume, bool pdfa,
                      ImageText image_text, std::vector<PdfFont>& fonts_not_pdfa) {
  QPDF out;
  out.emptyPDF();
  if (volume.cover) {
    TextSheets covers(out, sheet_size);
    if (pdfa) embed_sheet_fonts(covers);
    out.addPage(covers.make(volume.cover->title, volume.cover->lines), false);
  }
  // A link to a page is copied with it only once that page is there (else
  // QPDF makes the reference null), so annotations come after all pages.
  const std::vector<QPDFObjectHandle>& pages = whole.getAllPages();
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> annotations;  // the copied page, its annotations
  for (int i = 0; i < volume.page_count; ++i) {
    QPDFObjectHandle page = pages.at(static_cast<std::size_t>(volume.first_page + i));
    QPDFObjectHandle annots = page.getKey("/Annots");
    page.removeKey("/Annots");
    out.addPage(page, false);
    if (!annots.isArray()) continue;
    if (!annots.isIndirect()) annots = whole.makeIndirectObject(annots);
    page.replaceKey("/Annots", annots);
    annotations.emplace_back(out.getAllPages().back(), annots);
  }
  for (auto& [page, annots] : annotations) page.replaceKey("/Annots", out.copyForeignObject(annots));
  out.getRoot().replaceKey("/PageLabels", out.makeIndirectObject(page_labels_of(whole, volume)));
  write_outline(out, volume.bookmarks, out.getAllPages());
  const std::string title = std::filesystem::path(volume.name).stem().string();
  if (pdfa) {
    for (PdfFont& font : mark_pdfa_2b(out, title)) {
      const auto same = [&](const PdfFont& listed) { return listed.name == font.name; };
      if (std::any_of(fonts_not_pdfa.begin(), fonts_not_pdfa.end(), same)) continue;
      // Named by the whole's page, as the filing counts them.
      font.first_page = volume.first_page + font.first_page - (volume.cover ? 1 : 0);
      fonts_not_pdfa.push_back(std::move(font));
    }
    write_pdf(env, out, volume.path, Replace::yes, pdfa_writer_options);
  } else {
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    out.getTrailer().replaceKey("/Info", out.makeIndirectObject(info));
    write_pdf(env, out, volume.path, Replace::yes, [](QPDFWriter& writer) { writer.setPreserveEncryption(false); });
  }
  return facts_of_written(out, volume.path, image_text);
}

}  // namespace

std::vector<std::vector<PdfObjectCost>> page_costs(QPDF& pdf) {
  CostReader reader;
  std::vector<std::vector<PdfObjectCost>> costs;
  for (QPDFObjectHandle page : pdf.getAllPages()) costs.push_back(reader.read(page));
  return costs;
}

WrittenVolumes write_pdf_volumes(Env& env, QPDF& whole, PageSize sheet_size, const std::vector<PdfVolume>& volumes,
                                 bool pdfa, ImageText image_text) {
  WrittenVolumes written;
  written.links_across = point_links_at_volumes(whole, volumes);
  for (const PdfVolume& volume : volumes) {
    written.facts.push_back(write_volume(env, whole, sheet_size, volume, pdfa, image_text, written.fonts_not_pdfa));
  }
  return written;
}

}  // namespace parvello::office
