// The warm converter: what it converts, and how it comes through
// LibreOffice being killed, hanging, and the end of its program. Every test
// starts a LibreOffice, which takes seconds; waits for other processes are
// generous, for a loaded machine, and look again every few milliseconds.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "office/convert/libreoffice.h"
#include "office/opc/package.h"
#include "office/pdf/pdf_link_list.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"

namespace fs = std::filesystem;
using parvello::office::convert_with_libreoffice;
using parvello::office::OfficeError;
using parvello::office::TimeLimitExceeded;
using parvello::testing::TempFolder;

namespace {

// Runs conversions through convert_with_libreoffice and judges them by the files that come out and
// by the processes /proc shows. A soffice.bin is tied to the program that started it by a marker
// in its command line that holds that program's pid, so a LibreOffice of some other program is not
// counted. The crash tests convert once to learn the pid, kill or stop that process, wait for the
// result and then convert again in the same process. The end tests start a child program instead,
// end it, and look for processes and folders it left behind.
constexpr auto kProcessWait = std::chrono::seconds(60);
// Longer than kProcessWait, because the child has to start a LibreOffice and finish a whole
// conversion before it reports anything.
constexpr auto kChildWait = std::chrono::seconds(180);
// The export the Excel layer asks for: links kept relative to the workbook.
constexpr const char* kCalcPdfTarget =
    "pdf:calc_pdf_Export:{\"ExportLinksRelativeFsys\":{\"type\":\"boolean\",\"value\":\"true\"}}";
// The tests compare this string exactly, so a link that comes out absolute, with its %20 decoded
// or without #page=3 fails them.
constexpr const char* kPageLink = "Exhibits/Ex.%205.pdf#page=3";

// Whether `condition` comes true within `limit`.
bool comes_true(const std::function<bool()>& condition, std::chrono::seconds limit) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait. The
  // condition is tried before the deadline is looked at, so one that already holds returns true at
  // once, even with a limit of zero.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A file of /proc, read with plain system calls: the process it describes
// may go at any moment, and then it reads as empty.
std::string read_proc_file(const std::string& path) {
  std::string bytes;
  // Another thread may be starting a program while this file is open, as when the killer thread
  // looks for processes during a conversion. O_CLOEXEC keeps the descriptor out of that program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char chunk[4096];
  // Files in /proc report a size of zero, so the length is found by reading until read gives 0. An
  // error ends the loop too and keeps what was read so far.
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// A process that is gone, or dead and waiting to be reaped.
bool process_ended(pid_t pid) {
  const std::string stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  // The program's name stands in parentheses and may hold spaces or a ')' itself, so the last ')'
  // is the one that closes it. In "41 (a) b) Z 1" that is index 8, and the state letter is two
  // further on, at index 10.
  const std::size_t state = stat.rfind(')');
  // An empty read has no ')' and so counts as ended. The length is checked before the index is
  // used. A zombie counts as ended because a killed process keeps its /proc entry until its parent
  // waits for it.
  return state == std::string::npos || state + 2 >= stat.size() || stat[state + 2] == 'Z';
}

// The live processes whose command line holds `marker` and, when given,
// whose program is `program`.
std::vector<pid_t> processes_with(const std::string& marker, const std::string& program = "") {
  std::vector<pid_t> found;
  std::error_code ec;
  // The error_code forms keep the scan from throwing; an error ends it with the processes found up
  // to then.
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Process folders have names made of digits alone. Skipping the others also keeps std::stol
    // below from throwing on a name such as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = read_proc_file(it->path().string() + "/cmdline");
    // The arguments in cmdline are separated by NUL bytes, so the text before the first one is the
    // program as it was started. The search for the marker covers the whole string, NULs included.
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    // The converter's marker ends in a hyphen after the pid, so the marker for process 12 does not
    // match a command line with parvello-converter-123- in it.
    if (cmdline.find(marker) == std::string::npos || process_ended(pid)) continue;
    // Only the last part of the path is compared, so the install folder does not matter. With no
    // program given, helpers and launchers that carry the marker are counted as well.
    if (!program.empty() && fs::path(first).filename() != program) continue;
    found.push_back(pid);
  }
  return found;
}

// What the converter of process `pid` names its folder (and with it
// LibreOffice's profile) by.
std::string converter_marker(pid_t pid) { return "parvello-converter-" + std::to_string(pid) + "-"; }

// The soffice.bin of this process's warm converter.
std::vector<pid_t> our_libreoffice() { return processes_with(converter_marker(::getpid()), "soffice.bin"); }

// A document with a link to page 3 of an exhibit, as the Word linker writes
// one: in the Hyperlink character style, which LibreOffice needs to see
// before it exports a link into the PDF.
void write_brief(const std::string& path) {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The link takes two steps: r:id="rId1" in the document names the relationship in
  // word/_rels/document.xml.rels, and that holds the target. TargetMode="External" marks it as an
  // address and not a part of the package. The three runs together read "See Ex. 5 at p. 3.", with
  // xml:space="preserve" keeping the blanks at their edges; the .docx case expects exactly this
  // text.
  parvello::testing::write_package(
      path,
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>"},
       {"_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + r + "/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>"},
       {"word/_rels/document.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + r + "/hyperlink\" Target=\"" + kPageLink +
            "\" TargetMode=\"External\"/><Relationship Id=\"rId2\" Type=\"" + r +
            "/styles\" Target=\"styles.xml\"/></Relationships>"},
       {"word/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"" + w +
            "\"><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
            "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style></w:styles>"},
       {"word/document.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + w + "\" xmlns:r=\"" + r +
            "\"><w:body><w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>"
            "<w:hyperlink r:id=\"rId1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
            "<w:t>Ex. 5</w:t></w:r></w:hyperlink>"
            "<w:r><w:t xml:space=\"preserve\"> at p. 3.</w:t></w:r></w:p></w:body></w:document>"}});
}

// A workbook with the same link as a HYPERLINK formula, set up to print in landscape.
void write_workbook(const std::string& path) {
  // The cell holds the formula and also its cached result, "Ex. 5". In the sheet's XML,
  // pageMargins has to come before pageSetup, whose orientation the test looks for again in the
  // shape of the PDF page.
  parvello::testing::write_package(
      path, parvello::testing::one_sheet_package(
                std::string("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>HYPERLINK(\"") + kPageLink +
                "\",\"Ex. 5\")</f><v>Ex. 5</v></c></row></sheetData>"
                "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                "<pageSetup orientation=\"landscape\"/>"));
}

// Holds one uri for each link annotation, in page order, so a link exported twice makes two
// entries and fails a comparison with a list of one. The landscape flag stays false for a PDF
// without pages.
struct PdfSeen {
  std::vector<std::string> uris;
  bool first_page_landscape = false;
};

// The PDF's link targets and its first page's shape, as QPDF reads them.
PdfSeen read_with_qpdf(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  PdfSeen seen;
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (QPDFPageObjectHelper& page : pages) {
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Link")) {
      // An annotation without an /A entry gives a null object here, which isDictionary turns down.
      // Links that jump within the PDF carry no /URI and are left out as well.
      QPDFObjectHandle action = annotation.getObjectHandle().getKey("/A");
      if (action.isDictionary() && action.getKey("/URI").isString()) {
        seen.uris.push_back(action.getKey("/URI").getUTF8Value());
      }
    }
  }
  if (!pages.empty()) {
    // A page box need not start at the origin, so the sides are differences: a box from 0,0 to
    // 792,612 is 792 wide and 612 high, which is landscape.
    const QPDFObjectHandle::Rectangle box = pages[0].getMediaBox().getArrayAsRectangle();
    seen.first_page_landscape = box.urx - box.llx > box.ury - box.lly;
  }
  return seen;
}

// The link targets Parvello's own PDF reader finds.
std::vector<std::string> read_with_parvello(const std::string& path) {
  // A file that cannot be read is reported as a failure and gives an empty list, so the caller's
  // comparison fails too. EXPECT is used because ASSERT works only in functions that return void.
  parvello::Result<parvello::office::PdfLinkList> links = parvello::office::read_pdf_links(path);
  EXPECT_TRUE(links.ok()) << links.status().message();
  std::vector<std::string> targets;
  if (links.ok()) {
    for (const parvello::office::PdfLink& link : links->links) targets.push_back(link.target);
  }
  return targets;
}

// Has the qpdf program go through the file's structure. It exits with 0 only when it finds neither
// errors nor warnings, so a PDF that opens after a repair still fails.
void expect_sound_pdf(const std::string& pdf) {
  const parvello::testing::CommandResult check = parvello::testing::run_command({"/usr/bin/qpdf", "--check", pdf});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// Reads the text with python-docx, so the result does not rest on Parvello's own reader. print
// adds a newline after each paragraph, which is why a document with one paragraph gives text
// ending in "\n".
std::string paragraphs_by_python_docx(const std::string& docx) {
  const parvello::testing::CommandResult read = parvello::testing::run_command(
      {PARVELLO_SYSTEM_PYTHON, "-c",
       "import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", docx});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  return read.out;
}

// One row of the conversion table. input runs first and the path it returns is what gets
// converted, target is handed to the converter unchanged, and check gets the path that the
// conversion returned.
struct ConversionCase {
  const char* name;
  std::function<std::string(const TempFolder&)> input;  // writes the input, returns its path
  std::string target;
  std::function<void(const std::string& output, const TempFolder&)> check;
};

TEST(WarmConverterTest, ConvertsAsSofficeConvertToDoes) {
  TempFolder folder;
  folder.mkdir("out");
  const ConversionCase cases[] = {
      {"a document to PDF, its relative page link kept",
       [](const TempFolder& f) {
         write_brief(f.file("Brief.docx"));
         return f.file("Brief.docx");
       },
       "pdf:writer_pdf_Export",
       [](const std::string& pdf, const TempFolder&) {
         // Comparing the whole list shows two things at once: the target is unchanged, and there
         // is no second link.
         EXPECT_EQ(read_with_qpdf(pdf).uris, std::vector<std::string>{kPageLink});
         EXPECT_EQ(read_with_parvello(pdf), std::vector<std::string>{kPageLink});
         expect_sound_pdf(pdf);
       }},
      {"a workbook to PDF, in landscape, its relative page link kept",
       [](const TempFolder& f) {
         write_workbook(f.file("Index.xlsx"));
         return f.file("Index.xlsx");
       },
       kCalcPdfTarget,
       [](const std::string& pdf, const TempFolder&) {
         const PdfSeen seen = read_with_qpdf(pdf);
         EXPECT_EQ(seen.uris, std::vector<std::string>{kPageLink});
         EXPECT_TRUE(seen.first_page_landscape);
         EXPECT_EQ(read_with_parvello(pdf), std::vector<std::string>{kPageLink});
         expect_sound_pdf(pdf);
       }},
      {"a Word 97 document to .docx",
       [](const TempFolder& f) {
         write_brief(f.file("Old.docx"));
         // The old-format input is made by a conversion of its own: Old.docx becomes a .doc in the
         // same folder, and the row then turns that into a .docx in out. The first and the last
         // file share a name, and the out folder keeps them apart.
         return convert_with_libreoffice({f.file("Old.docx"), f.str(), "doc"});
       },
       "docx",
       [](const std::string& docx, const TempFolder&) {
         EXPECT_EQ(paragraphs_by_python_docx(docx), "See Ex. 5 at p. 3.\n");
         const parvello::office::Package package = parvello::office::Package::open(docx);
         EXPECT_NE(package.read_part("word/document.xml").find("Ex. 5"), std::string::npos);
       }},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = c.input(folder);
    const std::string output = convert_with_libreoffice({input, folder.file("out"), c.target});
    // Output goes to the folder asked for and keeps the input's name apart from its extension, as
    // Brief.docx gives Brief.pdf.
    EXPECT_EQ(fs::path(output).parent_path(), fs::path(folder.file("out")));
    EXPECT_EQ(fs::path(output).stem(), fs::path(input).stem());
    c.check(output, folder);
  }
  // All of them by one LibreOffice, still there for the next conversion.
  EXPECT_EQ(our_libreoffice().size(), 1u);
}

// A soffice of the test's own that runs the real one: LibreOffice's UNO
// runtime is not beside it, so the warm converter cannot start with it.
class SofficeWithoutUnoRuntime {
 public:
  // The real soffice has to be found before PATH changes. A search made afterwards would find the
  // script itself, which would then run itself without end.
  explicit SofficeWithoutUnoRuntime(const TempFolder& folder) {
    folder.mkdir("bin");
    const std::string path = std::getenv("PATH");
    std::string real;
    std::istringstream dirs(path);
    // Takes the first folder that has an executable soffice, as a search of PATH does. An empty
    // entry is skipped.
    for (std::string dir; real.empty() && std::getline(dirs, dir, ':');) {
      if (!dir.empty() && ::access((dir + "/soffice").c_str(), X_OK) == 0) real = dir + "/soffice";
    }
    // exec puts soffice in the shell's place instead of leaving a shell waiting above it, and "$@"
    // passes on arguments with blanks in them whole. The stream is a temporary, closed at the end
    // of this statement, so the script is complete before it is made executable.
    std::ofstream(folder.file("bin/soffice")) << "#!/bin/sh\nexec '" << real << "' \"$@\"\n";
    fs::permissions(folder.file("bin/soffice"), fs::perms::owner_all);
    saved_path_ = path;
    ::setenv("PATH", (folder.file("bin") + ":" + path).c_str(), 1);
  }
  // The environment belongs to the whole process, so without this every later test would run the
  // script too.
  ~SofficeWithoutUnoRuntime() { ::setenv("PATH", saved_path_.c_str(), 1); }

 private:
  std::string saved_path_;
};

TEST(WarmConverterTest, WithoutLibreOfficesUnoRuntimeItConvertsTheOneShotWay) {
  TempFolder folder;
  folder.mkdir("out");
  write_brief(folder.file("Brief.docx"));
  // Has to live through the conversion, since its destructor puts PATH back. Declared after
  // folder, it is destroyed first, so PATH stops naming the folder before the folder object goes.
  const SofficeWithoutUnoRuntime soffice(folder);
  const std::string pdf = convert_with_libreoffice({folder.file("Brief.docx"), folder.file("out"), "pdf"});
  EXPECT_EQ(read_with_qpdf(pdf).uris, std::vector<std::string>{kPageLink});
  EXPECT_EQ(read_with_parvello(pdf), std::vector<std::string>{kPageLink});
  // The PDF is there although no soffice.bin with this process's marker is running.
  EXPECT_TRUE(our_libreoffice().empty());
}

// Each test gets a fixture and folder of its own, but the converter belongs to the process and not
// to the fixture. convert() repeats one conversion and writes to out/Brief.pdf each time.
class WarmConverterCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.mkdir("out");
    write_brief(folder_.file("Brief.docx"));
  }
  std::string convert(std::chrono::seconds time_limit = std::chrono::seconds(120)) {
    parvello::office::Conversion conversion{folder_.file("Brief.docx"), folder_.file("out"), "pdf"};
    conversion.time_limit = time_limit;
    return convert_with_libreoffice(conversion);
  }
  // Converts once, and returns the LibreOffice that did it.
  pid_t warm_libreoffice() {
    convert();
    const std::vector<pid_t> running = our_libreoffice();
    EXPECT_EQ(running.size(), 1u);
    // On -1 the caller has to stop before it sends a signal, because kill(-1, ...) goes to every
    // process this user may signal. That is why the tests have ASSERT_GT right after this call.
    return running.empty() ? -1 : running[0];
  }

  TempFolder folder_;
};

TEST_F(WarmConverterCrashTest, ALibreOfficeKilledBetweenConversionsIsStartedAgain) {
  const pid_t first = warm_libreoffice();
  ASSERT_GT(first, 0);
  ::kill(first, SIGKILL);
  // kill returns before the process is gone. Waiting here makes sure that the next conversion
  // meets a dead LibreOffice and not one that is still dying.
  ASSERT_TRUE(comes_true([&] { return process_ended(first); }, kProcessWait));

  const std::string pdf = convert();
  EXPECT_EQ(read_with_qpdf(pdf).uris, std::vector<std::string>{kPageLink});
  const std::vector<pid_t> now = our_libreoffice();
  ASSERT_EQ(now.size(), 1u);
  // A new pid shows that the conversion was done by a fresh process, and the count above shows
  // that it is the only one.
  EXPECT_NE(now[0], first);
}

TEST_F(WarmConverterCrashTest, ALibreOfficeKilledAgainAfterItsRestartIsAClearError) {
  const pid_t warm = warm_libreoffice();
  ASSERT_GT(warm, 0);
  // The first conversion left this PDF. With it gone, the check for the file further down speaks
  // of the failed conversion alone.
  fs::remove(folder_.file("out/Brief.pdf"));
  ::kill(warm, SIGKILL);
  ASSERT_TRUE(comes_true([&] { return process_ended(warm); }, kProcessWait));
  // From now on every LibreOffice of ours is killed as soon as it shows.
  std::atomic<bool> stop{false};
  // Looks for new processes every 5 milliseconds, so the LibreOffice started in place of the dead
  // one is killed as well. The flag is atomic because two threads use it.
  std::thread killer([&stop] {
    while (!stop) {
      for (pid_t pid : our_libreoffice()) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::string message;
  bool timed_out = false;
  try {
    convert();
    ADD_FAILURE() << "no error";
  } catch (const TimeLimitExceeded& error) {
    // A handler of its own tells a time-out from other errors: a LibreOffice that died has to be
    // noticed as such, not waited for until the limit runs out.
    timed_out = true;
    message = error.what();
  } catch (const OfficeError& error) {
    message = error.what();
  }
  // The thread has to be joined before the test can return, since destroying a running std::thread
  // ends the program; so nothing between its start and here may be an ASSERT. It also has to be
  // gone before the next conversion, whose LibreOffice it would kill.
  stop = true;
  killer.join();
  EXPECT_FALSE(timed_out) << message;
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // these words.
  EXPECT_EQ(message.rfind("LibreOffice could not convert " + folder_.file("Brief.docx") + ": ", 0), 0u) << message;
  EXPECT_NE(message.find("LibreOffice stopped during the conversion"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(folder_.file("out/Brief.pdf")));

  // The next conversion starts a LibreOffice of its own.
  EXPECT_EQ(read_with_qpdf(convert()).uris, std::vector<std::string>{kPageLink});
}

TEST_F(WarmConverterCrashTest, AHangingConversionTimesOutAndTheNextStartsANewLibreOffice) {
  const pid_t hanging = warm_libreoffice();
  ASSERT_GT(hanging, 0);
  ::kill(hanging, SIGSTOP);  // it answers nothing from now on
  try {
    // A stopped process keeps its connections open, so nothing but the time limit can end this
    // call. Three seconds keep the test short and come back in the message.
    convert(std::chrono::seconds(3));
    ADD_FAILURE() << "no error";
  } catch (const TimeLimitExceeded& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("LibreOffice could not convert " + folder_.file("Brief.docx") + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("did not finish within 3 seconds"), std::string::npos) << message;
  }
  // A stopped process has the state T, which process_ended takes for alive, so this comes true
  // only once the process has really been ended.
  EXPECT_TRUE(comes_true([&] { return process_ended(hanging); }, kProcessWait));
  // Runs only when the wait has failed, and keeps a stopped LibreOffice from staying behind after
  // the test.
  if (!process_ended(hanging)) ::kill(hanging, SIGKILL);

  EXPECT_EQ(read_with_qpdf(convert()).uris, std::vector<std::string>{kPageLink});
  const std::vector<pid_t> now = our_libreoffice();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], hanging);
}

// How the program ends: by itself (0) or by this signal.
class WarmConverterEndTest : public ::testing::TestWithParam<int> {};

// converter_child, running: it exits when `input` closes.
struct Child {
  pid_t pid = -1;
  // The write end of the pipe that is the child's standard input. Whoever holds the Child closes
  // it, and that is what lets the child exit by itself.
  int input = -1;
};

// Starts converter_child and waits until it has converted.
Child start_child(const TempFolder& folder) {
  int input[2];
  int output[2];
  // O_CLOEXEC closes the child's copies of all four ends when the new program starts, while those
  // made by dup2 stay open. If the child kept a copy of input[1], closing ours would never end its
  // input. On failure the Child returned has pid -1.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  // In the child, execl returns only if it fails. _exit then leaves at once, without running the
  // exit handlers copied from the test program.
  if (pid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::execl(CONVERTER_CHILD, CONVERTER_CHILD, folder.file("Brief.docx").c_str(), folder.file("out").c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + kChildWait;
  // The word may arrive in pieces, such as "conv" and then "erted\n", so the search goes over
  // everything read so far.
  while (said.find("converted\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    struct pollfd ready {output[0], POLLIN, 0};
    // Waits at most 100 milliseconds, so the deadline is looked at even if the child says nothing.
    // An interrupted poll is tried again like an empty one.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t n = ::read(output[0], chunk, sizeof chunk);
    // Nothing more can come once every write end is closed, so a child that fails early need not
    // use up the whole wait. This works because the parent has closed its own write end above.
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(output[0]);
  // Only notes the failure and still returns the pid, so the caller can go on to end the child and
  // wait for it.
  EXPECT_NE(said.find("converted\n"), std::string::npos) << "the child did not convert";
  return {pid, input[1]};
}

TEST_P(WarmConverterEndTest, NoLibreOfficeOutlivesItsProgram) {
  const int signal = GetParam();
  TempFolder folder;
  folder.mkdir("out");
  write_brief(folder.file("Brief.docx"));
  const Child child = start_child(folder);
  ASSERT_GT(child.pid, 0);
  const std::string marker = converter_marker(child.pid);
  EXPECT_EQ(processes_with(marker, "soffice.bin").size(), 1u) << "no LibreOffice runs";

  // The signal goes out before the input is closed. The other way round, the child could see the
  // end of its input and exit with 0 before the signal reached it.
  if (signal != 0) ::kill(child.pid, signal);
  ::close(child.input);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (signal == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    // The child has to die of the signal itself. One that caught it and then called exit would
    // fail here, whatever its exit code.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  }

  // No program name is given, so any process with the marker in its command line counts, not
  // soffice.bin alone.
  EXPECT_TRUE(comes_true([&] { return processes_with(marker).empty(); }, kProcessWait))
      << processes_with(marker).size() << " processes of its converter are left";
  std::vector<fs::path> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind(marker, 0) == 0) left.push_back(entry.path());
  }
  // A killed program cannot remove its folder; a later run does.
  EXPECT_EQ(left.size(), signal == SIGKILL ? 1u : 0u);
  // Clears away the folder that the SIGKILL case expects to find, and whatever a failed case left.
  for (const fs::path& path : left) fs::remove_all(path);
}

// Signal number 0 sends nothing, so it is free to stand for an exit without a signal.
INSTANTIATE_TEST_SUITE_P(ExitOrSignal, WarmConverterEndTest, ::testing::Values(0, SIGTERM, SIGINT, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case 0: return std::string("Exit");
                             case SIGTERM: return std::string("Sigterm");
                             case SIGINT: return std::string("Sigint");
                             case SIGHUP: return std::string("Sighup");
                             // SIGKILL is the one value in the list without a case of its own. A
                             // value added to the list needs a case here, or two tests get the
                             // same name, which GoogleTest refuses.
                             default: return std::string("Sigkill");
                           }
                         });

}  // namespace
