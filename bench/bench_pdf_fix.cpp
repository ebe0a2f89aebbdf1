// The PDF link rewrite against the floor of reading and writing the same file
// with QPDF (what `qpdf in.pdf out.pdf` does, timed through the library and
// through the qpdf program), on a Word-sized worst case:
// 2,000 pages carrying 10,000 links with "%23page=" targets.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "core/trace.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_links.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 2000;
constexpr int kLinksPerPage = 5;
// An odd count lets median() return a run that was really measured: with 5 runs, the third
// smallest.
constexpr int kRepetitions = 5;

// Builds the input in memory and writes it once. `exhibits` serves only as text inside the link
// targets; nothing is opened there.
void write_word_style_pdf(const fs::path& path, const fs::path& exhibits) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  // Runs on across pages, from 0 to 9,999, while `i` restarts on each page.
  int link = 0;
  for (int page = 0; page < kPages; ++page) {
    std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    for (int i = 0; i < kLinksPerPage; ++i, ++link) {
      content +=
          "(See Ex. " + std::to_string(link) + " at page " + std::to_string(i + 1) + ".) '\n";
      // "%20" is an encoded space and "%23" an encoded "#". The modulo spreads the links over 300
      // file names: link 301, the second on its page, gets "Ex.%201.pdf%23page=2".
      const std::string uri = "file://" + exhibits.string() + "/Ex.%20" +
                              std::to_string(link % 300) + ".pdf%23page=" + std::to_string(i + 1);
      QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
      action.replaceKey("/URI", QPDFObjectHandle::newString(uri));
      QPDFObjectHandle annotation =
          QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
      // Steps down by 14, the leading set with TL, so each link has its own 12-point-high box: 708
      // to 720 for the first, 652 to 664 for the fifth.
      const double y = 708 - 14 * i;
      annotation.replaceKey(
          "/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(72, y, 200, y + 12)));
      annotation.replaceKey("/A", action);
      // Each annotation becomes an object of its own in the file, so both readers have 10,000 of
      // them to handle.
      annots.appendItem(pdf.makeIndirectObject(annotation));
    }
    content += "ET\n";
    QPDFObjectHandle page_dict =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page_dict.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    page_dict.getKey("/Resources").replaceKey("/Font", QPDFObjectHandle::newDictionary());
    // getKey returns a handle to the same nested dictionary, so this changes the page itself.
    // Every page refers to the one font object.
    page_dict.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page_dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    page_dict.replaceKey("/Annots", annots);
    pdf.addPage(pdf.makeIndirectObject(page_dict), false);
  }
  const std::string filename = path.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.write();
}

// Wall time on the steady clock, which clock adjustments cannot move backwards.
double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; an even
// count would give the upper of the middle two.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  // The process id keeps the directories of runs going on at the same time apart.
  const fs::path dir =
      fs::temp_directory_path() / ("parvello-bench-pdf-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Out");
  const fs::path original = dir / "Out" / "original.pdf";
  const fs::path work = dir / "Out" / "Brief.pdf";
  const fs::path floor_out = dir / "Out" / "floor.pdf";
  write_word_style_pdf(original, dir / "Exhibits");
  std::printf("bench_pdf_fix: %d pages, %d links, %.1f MB\n", kPages, kPages * kLinksPerPage,
              fs::file_size(original) / 1e6);

  parvello::set_trace_enabled(false);
  std::vector<double> fix_times, floor_times, binary_times;
  // Passed to a shell by std::system, hence the quotes around both paths.
  const std::string qpdf_command = "qpdf '" + original.string() + "' '" + floor_out.string() + "'";
  bool all_fixed = true;
  for (int rep = 0; rep < kRepetitions; ++rep) {
    // Each repetition starts from a copy that still has its "%23" targets, made outside the timed
    // part. From the second repetition on the file exists, and copy_file would throw without
    // overwrite_existing.
    fs::copy_file(original, work, fs::copy_options::overwrite_existing);
    // The call stands left of &&, so it runs and is timed even after an earlier failure, and one
    // false result sticks.
    fix_times.push_back(seconds_of(
        [&] { all_fixed = parvello::office::fix_word_pdf_encoding(parvello::office::system_env(), work.string()) && all_fixed; }));
    // Both objects are destroyed inside the lambda, so their teardown counts towards the floor.
    floor_times.push_back(seconds_of([&] {
      QPDF pdf;
      pdf.processFile(original.string().c_str());
      QPDFWriter writer(pdf, floor_out.c_str());
      writer.write();
    }));
    // This time also includes starting the shell and the qpdf process.
    binary_times.push_back(seconds_of([&] {
      if (std::system(qpdf_command.c_str()) != 0) std::printf("  (qpdf failed)\n");
    }));
  }
  const double fix = median(fix_times);
  const double floor = median(floor_times);
  std::printf("  fix_word_pdf_encoding  median %.3f s over %d runs\n", fix, kRepetitions);
  std::printf("  QPDF read + write      median %.3f s over %d runs\n", floor, kRepetitions);
  std::printf("  qpdf in.pdf out.pdf    median %.3f s over %d runs\n", median(binary_times),
              kRepetitions);
  // The ratio is taken against the library floor, not the qpdf program, and is only printed: the
  // exit status depends on all_fixed alone.
  std::printf("  ratio %.2fx (goal: at most 1.5x)%s\n", fix / floor,
              all_fixed ? "" : "  -- THE FIX FAILED");
  fs::remove_all(dir);
  return all_fixed ? 0 : 1;
}
