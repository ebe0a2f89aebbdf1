// A filing too large for one file under a court's caps, cut into volumes.
//
// The cuts fall where an exhibit ends (its slip sheet goes with it), so an
// exhibit is cut between pages only when it alone is larger than a volume.
// A volume is filled while its pages stay under the page cap and what its
// pages use (counted once per volume, as a font shared by its pages is
// written once) stays under the size cap, less a margin for what the
// estimate leaves out. A page that alone breaks the size cap gets a volume
// of its own (and the volume is reported over the cap when written).
//
// Each volume has its own bookmarks: those of the exhibits it holds, an
// exhibit cut across volumes reading "Ex. 5 (part 2 of 3)" in each, and of
// a bookmark's children those whose pages it holds. A cover, where the
// court asks for one, reads "VOLUME II", the filing's title, its pages
// ("Pages 301 to 600") and an index of what it holds.
//
//   plan_volumes(units, costs, caps)   the volumes' page runs, in order
//   describe_volumes(...)              the volumes as the PDF layer writes them
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::filing {

// A run of the filing's pages, from 0.
struct PageSpan {
  int first = 0;
  int count = 0;
  int end() const { return first + count; }
};

struct VolumeCaps {
  std::optional<long long> bytes;
  std::optional<int> pages;  // a cover counts as a page
  bool covers = false;
  bool numbered_across = false;  // pages numbered on from volume to volume
};

// The estimated size of a file holding all the filing's pages.
long long estimated_size(const std::vector<std::vector<office::PdfObjectCost>>& costs);

// `units` are runs that should stay together (the document, each exhibit),
// in order, covering every page.
std::vector<PageSpan> plan_volumes(const std::vector<PageSpan>& units,
                                   const std::vector<std::vector<office::PdfObjectCost>>& costs, const VolumeCaps& caps);

// A top-level bookmark of the filing and the pages that are its own.
struct TopBookmark {
  office::PdfBookmark bookmark;
  PageSpan pages;
};

// The volumes of `filing` ("Brief - Filing.pdf") in the folder the filing
// would have been written to, named "Brief - Filing - Vol. 1.pdf", ...;
// `title` is the filing's title on the covers.
std::vector<office::PdfVolume> describe_volumes(const std::string& filing, const std::string& title,
                                                const std::vector<PageSpan>& spans,
                                                const std::vector<TopBookmark>& bookmarks, const VolumeCaps& caps);

}  // namespace parvello::filing
