// Bad input: every broken file fails DocxDocument::open with a message that
// says what is wrong, and nothing is written or changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "office/docx/docx_document.h"
#include "office/files/system_env.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

// Makes broken files one at a time, tries to open each as a Word document, and looks for a given
// phrase in the error. Every case has a folder of its own, so the file's bytes and the folder's
// contents can be compared after the failed open. Several cases start from the sound file made
// here, one paragraph and one footnote, and then spoil a single thing in it, so that the error
// comes from that damage. Others are put together from a few parts or plain bytes.
std::string valid_docx(const std::string& path) {
  return write_docx(path, {.body = paragraph("See Ex. 5."),
                           .footnotes = std::string("<w:footnote w:id=\"1\">") + paragraph("Note") + "</w:footnote>"});
}

// Overwrites the little-endian 32-bit field at `offset` of every header
// (local and central) that names `part`.
void patch_size_fields(std::string& zip, const std::string& part, std::uint32_t value) {
  // Writes the lowest byte first: 0x7FFFFFFF goes in as FF FF FF 7F.
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // The name can turn up in other places too, so a match counts only if a header's signature
  // stands at the right distance before it.
  for (std::size_t at = zip.find(part); at != std::string::npos; at = zip.find(part, at + 1)) {
    // In a ZIP file the name follows the fixed part of its header, which is 46 bytes long in the
    // central directory and 30 in a local header. With a local header at the start of the file,
    // the name is at 30 and the size goes into bytes 22 to 25. The test on at comes first because
    // the subtraction would wrap around for a smaller value.
    if (at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) {
      put(at - 46 + 24);  // central directory: uncompressed size
    } else if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) {
      put(at - 30 + 22);  // local header: uncompressed size
    }
  }
}

// One broken file: make writes it to the path it is given, and message is a piece of the error
// text, not all of it.
struct BadInput {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* message;
};

TEST(BadInput, OpenFailsWithAClearMessageAndWritesNothing) {
  // Leaves the document and body elements open, for the case that uses it to close.
  const std::string word_main = std::string("<w:document ") + kWordNamespaces + "><w:body>";
  const BadInput cases[] = {
      {"not a ZIP archive", [](const std::string& p) { write_file(p, "This is a letter, not a document."); },
       "not a valid Office Open XML package"},
      {"truncated archive",
       [](const std::string& p) {
         valid_docx(p);
         std::string bytes = read_file(p);
         // A ZIP archive has its directory at the end, so the first half has lost it.
         write_file(p, bytes.substr(0, bytes.size() / 2));
       },
       "not a valid Office Open XML package"},
      {"corrupt part data",
       [](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", "<Types/>"},
                       {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                       "Target=\"word/document.xml\"/></Relationships>"},
                       {"word/document.xml", std::string(4000, 'x')}});
         std::string bytes = read_file(p);
         // The name is 17 characters long, so data is the index just past it, and the eight bytes
         // from there on are overwritten. The directory at the end stays as it was, so the damage
         // is in a part and not in the list of parts.
         std::size_t data = bytes.find("word/document.xml") + 17;
         for (std::size_t i = data; i < data + 8; ++i) bytes[i] = static_cast<char>(0xFF);
         write_file(p, bytes);
       },
       "corrupt"},
      {"no main document part",
       [](const std::string& p) { write_zip(p, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<x/>"}}); },
       "no main document part"},
      {"main part named but missing",
       [](const std::string& p) {
         // Here the relationship that names the main part exists, unlike in the case before, but
         // the archive has no word/main.xml.
         write_zip(p, {{"[Content_Types].xml", "<Types/>"},
                       {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                       "Target=\"word/main.xml\"/></Relationships>"}});
       },
       "word/main.xml is missing"},
      {"malformed main part",
       [&](const std::string& p) {
         valid_docx(p);
         // The sound file is read and then replaced under the same path. This works because the
         // arguments, read_part calls included, are evaluated before write_zip starts.
         write_zip(p, {{"[Content_Types].xml", read_part(p, "[Content_Types].xml")},
                       {"_rels/.rels", read_part(p, "_rels/.rels")},
                       {"word/document.xml", word_main + "<w:p><w:r><w:t>unclosed</w:r></w:p></w:body></w:document>"}});
       },
       "The part word/document.xml is not well-formed XML"},
      {"malformed footnotes part",
       [](const std::string& p) {
         valid_docx(p);
         // Every part is collected before write_zip replaces the file they are read from. All but
         // the footnotes are copied unchanged, so the main part is still well formed.
         std::vector<std::pair<std::string, std::string>> parts;
         for (const std::string& name : part_names(p)) {
           parts.emplace_back(name, name == "word/footnotes.xml" ? "<w:footnotes><w:footnote>" : read_part(p, name));
         }
         write_zip(p, parts);
       },
       "The part word/footnotes.xml is not well-formed XML"},
      {"password-protected (an encrypted compound file)",
       [](const std::string& p) { write_file(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1024, '\0')); },
       "password-protected"},
      {"password-protected, its encrypted stream named in the directory",
       [](const std::string& p) {
         std::string utf16;
         // Names in a compound file's directory are UTF-16 with the low byte first, so each ASCII
         // letter is followed by a zero byte: 'E' becomes 45 00.
         for (char c : std::string("EncryptedPackage")) utf16 += std::string{c, '\0'};
         write_file(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0') + utf16 +
                           std::string(512, '\0'));
       },
       " is password-protected; remove the password in Word or Excel and try again"},
      {"a workbook, not a document",
       [](const std::string& p) {
         // The package holds together and its main part exists; what is wrong is that this part is
         // a workbook.
         write_zip(p, {{"[Content_Types].xml", "<Types/>"},
                       {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                       "Target=\"xl/workbook.xml\"/></Relationships>"},
                       {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}});
       },
       "not a Word document"},
      {"a part that would expand past the limit",
       [](const std::string& p) {
         valid_docx(p);
         std::string bytes = read_file(p);
         // Only the declared size changes, to 2,147,483,647 bytes, while the data stays small. The
         // size is patched in both kinds of header, so they agree with each other.
         patch_size_fields(bytes, "word/document.xml", 0x7FFFFFFF);
         write_file(p, bytes);
       },
       "is larger than a document may hold"},
  };
  for (const BadInput& c : cases) {
    ScratchFolder folder;
    std::string path = folder.file("brief.docx");
    c.make(path);
    // Read after make and before open, so the comparison below shows what open did to the file.
    std::string before = read_file(path);
    try {
      office::DocxDocument::open(office::system_env(), path, false);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(read_file(path), before) << c.what;
    // A temporary or output file left beside the document would show up in this list.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"brief.docx"}) << c.what;
  }
}

TEST(BadInput, MissingFileIsNamed) {
  try {
    office::DocxDocument::open(office::system_env(), "/nonexistent/brief.docx", true);
    ADD_FAILURE() << "opened";
  } catch (const std::exception& e) {
    // Compares the whole message and not a piece of it, so the path has to appear just as it was
    // given.
    EXPECT_EQ(std::string(e.what()), "File does not exist: /nonexistent/brief.docx");
  }
}

}  // namespace
}  // namespace parvello::testing
