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

// The bytes of a stream's data as they stand, or, for data the writer
// compresses (no filter), as it will write them. Counted as they pass: a
// copied stream's dictionary has lost its /Length, and reading its data
// whole into a buffer would cost more than counting it.
long long stream_data_size(QPDFObjectHandle stream, bool compressed_by_writer) {
  Pl_Discard discard;
  Pl_Count count("count", &discard);
  if (!compressed_by_writer) {
    stream.pipeStreamData(&count, 0, qpdf_dl_none);
    return count.getCount();
  }
  Pl_Flate flate("flate", &count, Pl_Flate::a_deflate);
  stream.pipeStreamData(&flate, 0, qpdf_dl_none);
  return count.getCount();
}

// The bytes an object takes in a file, its direct parts included.
long long bytes_of(QPDFObjectHandle object) {
  if (!object.isStream()) return static_cast<long long>(object.unparseResolved().size());
  constexpr long long kStreamKeywords = 17;  // "stream\n" and "\nendstream"
  QPDFObjectHandle dict = object.getDict();
  const long long head = static_cast<long long>(dict.unparse().size()) + kStreamKeywords;
  const bool compressed_by_writer = !dict.hasKey("/Filter");
  QPDFObjectHandle length = dict.getKey("/Length");
  if (!compressed_by_writer && length.isInteger()) return head + length.getIntValue();
  return head + stream_data_size(object, compressed_by_writer);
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
        costs.push_back(cost_of(object));
      }
      push_parts(object, todo);
    }
    return costs;
  }

 private:
  // Objects of different PDFs are told apart by their PDF.
  PdfObjectCost cost_of(QPDFObjectHandle object) {
    auto [known, added] = known_.try_emplace({object.getOwningQPDF(), object.getObjGen()});
    if (added) known->second = {static_cast<long long>(known_.size()), bytes_of(object)};
    return known->second;
  }

  static void push_parts(QPDFObjectHandle object, std::vector<QPDFObjectHandle>& todo) {
    if (object.isArray()) {
      for (QPDFObjectHandle item : object.aitems()) todo.push_back(item);
      return;
    }
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) return;
    for (auto& [key, value] : dict.getDictAsMap()) {  // one copy of the map; ditems() looks each key up
      if (!leads_away(key)) todo.push_back(value);
    }
  }

  std::map<std::pair<const QPDF*, QPDFObjGen>, PdfObjectCost> known_;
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

// For as long as it lives, `whole` is one volume: its trailer gives the
// volume's catalog (new, so the whole's names, structure and forms are not
// in it), the volume's pages hang from a page tree of their own, and every
// other page has swapped places with a null. The writer writes what the
// trailer reaches, so it writes the volume alone, without copying a page; a
// reference to a page of another volume comes out null. All is put back on
// leaving, but QPDF's list of pages, which the caller makes again once
// (WholeAgain).
class VolumeView {
 public:
  // `nulls` holds an indirect null for each page of `pages`.
  VolumeView(QPDF& whole, const std::vector<QPDFObjectHandle>& pages, const std::vector<QPDFObjGen>& nulls,
             const PdfVolume& volume, QPDFObjectHandle cover)
      : whole_(whole), trailer_(whole.getTrailer()), root_(trailer_.getKey("/Root")), info_(trailer_.getKey("/Info")) {
    const std::size_t first = static_cast<std::size_t>(volume.first_page);
    const std::size_t end = first + static_cast<std::size_t>(volume.page_count);
    QPDFObjectHandle tree = whole.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
    if (cover.isInitialized()) kids_.push_back(cover);
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (p >= first && p < end) {
        kids_.push_back(pages[p]);
        continue;
      }
      swapped_.emplace_back(pages[p].getObjGen(), nulls[p]);
      whole.swapObjects(pages[p].getObjGen(), nulls[p]);
    }
    for (QPDFObjectHandle page : kids_) {
      parents_.push_back(page.getKey("/Parent"));
      page.replaceKey("/Parent", tree);
    }
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(kids_));
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(kids_.size())));
    QPDFObjectHandle catalog = QPDFObjectHandle::parse("<< /Type /Catalog >>");
    catalog.replaceKey("/Pages", tree);
    trailer_.replaceKey("/Root", whole.makeIndirectObject(catalog));
    trailer_.removeKey("/Info");
    whole.updateAllPagesCache();
  }

  // What cannot be put back leaves the whole unusable; it is only ever
  // given up after an error, which is what the caller hears of.
  ~VolumeView() {
    try {
      for (const auto& [page, null] : swapped_) whole_.swapObjects(page, null);
      for (std::size_t i = 0; i < kids_.size(); ++i) kids_[i].replaceKey("/Parent", parents_[i]);
      trailer_.replaceKey("/Root", root_);
      trailer_.replaceKey("/Info", info_);
    } catch (const std::exception&) {
    }
  }

  VolumeView(const VolumeView&) = delete;
  VolumeView& operator=(const VolumeView&) = delete;

 private:
  QPDF& whole_;
  QPDFObjectHandle trailer_;
  QPDFObjectHandle root_;
  QPDFObjectHandle info_;
  std::vector<std::pair<QPDFObjGen, QPDFObjGen>> swapped_;  // another volume's page, the null in its place
  std::vector<QPDFObjectHandle> kids_;
  std::vector<QPDFObjectHandle> parents_;  // each kid's /Parent, as it was
};

// QPDF's list of the whole's pages made again when the volumes are written
// or given up.
struct WholeAgain {
  QPDF& whole;
  ~WholeAgain() {
    try {
      whole.updateAllPagesCache();
    } catch (const std::exception&) {
    }
  }
};

// Writes one volume; returns its facts as written. With `pdfa`, the fonts
// that keep it from being PDF/A are added to `fonts_not_pdfa`.
PdfFacts write_volume(Env& env, QPDF& whole, const std::vector<QPDFObjectHandle>& pages,
                      const std::vector<QPDFObjGen>& nulls, PageSize sheet_size, const PdfVolume& volume, bool pdfa,
                      ImageText image_text, std::vector<PdfFont>& fonts_not_pdfa) {
  QPDFObjectHandle cover;
  if (volume.cover) {
    TextSheets covers(whole, sheet_size);
    if (pdfa) embed_sheet_fonts(covers);
    cover = covers.make(volume.cover->title, volume.cover->lines);
  }
  QPDFObjectHandle labels = whole.makeIndirectObject(page_labels_of(whole, volume));
  const VolumeView view(whole, pages, nulls, volume, cover);
  whole.getRoot().replaceKey("/PageLabels", labels);
  write_outline(whole, volume.bookmarks, whole.getAllPages());
  const std::string title = std::filesystem::path(volume.name).stem().string();
  if (pdfa) {
    for (PdfFont& font : mark_pdfa_2b(whole, title)) {
      const auto same = [&](const PdfFont& listed) { return listed.name == font.name; };
      if (std::any_of(fonts_not_pdfa.begin(), fonts_not_pdfa.end(), same)) continue;
      // Named by the whole's page, as the filing counts them.
      font.first_page = volume.first_page + font.first_page - (volume.cover ? 1 : 0);
      fonts_not_pdfa.push_back(std::move(font));
    }
    write_pdf(env, whole, volume.path, Replace::yes, pdfa_writer_options);
  } else {
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    whole.getTrailer().replaceKey("/Info", whole.makeIndirectObject(info));
    write_pdf(env, whole, volume.path, Replace::yes, [](QPDFWriter& writer) { writer.setPreserveEncryption(false); });
  }
  return facts_of_written(whole, volume.path, image_text);
}

}  // namespace

std::vector<std::vector<PdfObjectCost>> page_costs(const std::vector<QPDFObjectHandle>& pages) {
  CostReader reader;
  std::vector<std::vector<PdfObjectCost>> costs;
  for (QPDFObjectHandle page : pages) costs.push_back(reader.read(page));
  return costs;
}

WrittenVolumes write_pdf_volumes(Env& env, QPDF& whole, PageSize sheet_size, const std::vector<PdfVolume>& volumes,
                                 bool pdfa, ImageText image_text) {
  WrittenVolumes written;
  written.links_across = point_links_at_volumes(whole, volumes);
  const std::vector<QPDFObjectHandle> pages = whole.getAllPages();  // a copy: each volume changes QPDF's list
  std::vector<QPDFObjGen> nulls;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    nulls.push_back(whole.makeIndirectObject(QPDFObjectHandle::newNull()).getObjGen());
  }
  const WholeAgain whole_again{whole};
  for (const PdfVolume& volume : volumes) {
    written.facts.push_back(
        write_volume(env, whole, pages, nulls, sheet_size, volume, pdfa, image_text, written.fonts_not_pdfa));
  }
  return written;
}

}  // namespace parvello::office
