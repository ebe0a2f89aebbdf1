// Packages as other programs write them, and packages built to mislead or
// exhaust a reader.
//
// Opened and linked: archives whose local headers disagree with their
// central directory in ways no reader minds, Strict Open XML, a document in
// a default namespace, a relationships namespace declared under a prefix
// that is not a valid name. Every output is read again by Parvello, by
// Python (every XML part parsed by expat, and python-docx where it reads the
// format) and by LibreOffice.
//
// Refused with a clear message, nothing written: two parts of one name, a
// name outside the package, a local header naming another entry, nesting
// deeper than the stack should go, a part that expands into millions of
// elements.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text.h"
#include "office/docx/docx_document.h"
#include "office/opc/xml_part.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

const char* const kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

const char* const kTransitionalRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kStrictRels = "http://purl.oclc.org/ooxml/officeDocument/relationships";
const char* const kStrictWord = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const char* const kTransitionalWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string package_relationships(const char* relationships_namespace) {
  return std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"") +
         relationships_namespace + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
}

// A package of one main part, `document_xml`, and the parts given.
Parts one_part_package(const std::string& document_xml, const char* relationships_namespace = kTransitionalRels) {
  return {{"[Content_Types].xml", kContentTypes},
          {"_rels/.rels", package_relationships(relationships_namespace)},
          {"word/document.xml", document_xml}};
}

std::string simple_document() {
  return std::string("<w:document ") + kWordNamespaces + "><w:body>" + paragraph("See Ex. 5 here.") +
         "</w:body></w:document>";
}

// Links the first "Ex. 5" of the first paragraph to `address`.
void link_first_citation(office::DocxDocument& document, const std::string& address,
                         const std::string& tooltip = "tip") {
  link_citation(document, 1, "Ex. 5", address, std::nullopt, tooltip);
}

// How far Python can read a package: a part that is not namespace-well-formed
// (a prefix that is no XML name) stops lxml, and python-docx reads only
// Transitional documents.
enum class PythonReads { nothing, parts, document };

// Opens `input`, links its citation, saves, and reads the output back with
// Parvello, Python and LibreOffice; returns the output's path.
std::string link_and_read_back(ScratchFolder& folder, const std::string& input, PythonReads python,
                               const std::string& address = "Ex. 5.pdf") {
  auto document = open_docx(input, true);
  const std::string before = paragraph_text(*document, 1);
  link_first_citation(*document, address);
  const std::string output = folder.file("out.docx");
  document->save_as(output);
  document.reset();

  auto reopened = open_docx(output, true);
  EXPECT_EQ(paragraph_text(*reopened, 1), before) << input;
  if (python == PythonReads::parts) read_with_python(output, false);
  if (python == PythonReads::document) {
    EXPECT_EQ(read_with_python(output, true), before.substr(0, before.size() - 1) + "\n") << input;
  }
  EXPECT_EQ(libreoffice_pdf_links(output), std::vector<std::string>{"Ex.%205.pdf"}) << input;
  return output;
}

// The archive's bytes, patched at the local header of `entry`.
void patch_local_header(const std::string& path, const std::string& entry,
                        const std::function<void(std::string& zip, std::size_t header)>& patch) {
  std::string zip = read_file(path);
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
    if (zip.compare(at + 30, entry.size(), entry) == 0) {
      patch(zip, at);
      write_file(path, zip);
      return;
    }
  }
  FAIL() << "no local header for " << entry;
}

// Replaces every occurrence of `from` (a name in the headers) by `to`, of
// the same length.
void rename_in_headers(const std::string& path, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::string zip = read_file(path);
  for (std::size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + 1)) {
    zip.replace(at, to.size(), to);
  }
  write_file(path, zip);
}

// Adds a Unicode-path extra field naming `unicode_name` to the entry `entry`
// of the central directory (and fixes the directory's size and offset).
void add_unicode_path(const std::string& path, const std::string& entry, const std::string& unicode_name) {
  std::string zip = read_file(path);
  std::size_t central = zip.find("PK\x01\x02");
  for (; central != std::string::npos; central = zip.find("PK\x01\x02", central + 4)) {
    if (zip.compare(central + 46, entry.size(), entry) == 0) break;
  }
  ASSERT_NE(central, std::string::npos);
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) | (static_cast<unsigned char>(zip[at + 1]) << 8));
  };
  auto put16 = [&](std::size_t at, std::size_t value) {
    zip[at] = static_cast<char>(value & 0xFF);
    zip[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  std::string field = std::string("\x75\x70", 2);
  const std::size_t data_size = 5 + unicode_name.size();
  field += static_cast<char>(data_size & 0xFF);
  field += static_cast<char>(data_size >> 8);
  field += std::string("\x01\0\0\0\0", 5) + unicode_name;  // version 1, a CRC readers may check
  const std::size_t extra_at = central + 46 + u16(central + 28);
  zip.insert(extra_at + u16(central + 30), field);
  put16(central + 30, u16(central + 30) + field.size());
  const std::size_t end = zip.rfind("PK\x05\x06");
  const std::size_t directory_size = static_cast<std::size_t>(static_cast<unsigned char>(zip[end + 12])) |
                                     static_cast<std::size_t>(static_cast<unsigned char>(zip[end + 13])) << 8;
  put16(end + 12, directory_size + field.size());
  write_file(path, zip);
}

TEST(LenientArchives, LocalHeadersThatDisagreeHarmlesslyAreRead) {
  const struct {
    const char* what;
    std::function<void(std::string&, std::size_t)> patch;
  } cases[] = {
      {"a local header repeating a wrong size",
       [](std::string& zip, std::size_t header) { zip[header + 22] = static_cast<char>(zip[header + 22] ^ 0x5A); }},
      {"local general-purpose flags other than the directory's",
       [](std::string& zip, std::size_t header) { zip[header + 6] = static_cast<char>(zip[header + 6] | 0x02); }},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string input = folder.file("in.docx");
    write_zip(input, one_part_package(simple_document()));
    patch_local_header(input, "word/document.xml", c.patch);
    const std::string output = link_and_read_back(folder, input, PythonReads::document);
    EXPECT_NE(read_part(output, "word/document.xml").find("w:hyperlink"), std::string::npos) << c.what;
  }
}

TEST(LenientArchives, LocalHeadersWithZip64SizesAreRead) {
  // Python writes an entry with force_zip64 as a local header whose sizes
  // are in a Zip64 field while the directory holds them plainly.
  ScratchFolder folder;
  const std::string input = folder.file("in.docx");
  write_zip(folder.file("plain.docx"), one_part_package(simple_document()));
  run_python("import sys, zipfile\n"
             "src = zipfile.ZipFile(sys.argv[1])\n"
             "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as out:\n"
             "    for name in src.namelist():\n"
             "        with out.open(name, 'w', force_zip64=True) as part:\n"
             "            part.write(src.read(name))\n",
             {folder.file("plain.docx"), input});
  auto document = open_docx(input, true);
  EXPECT_EQ(paragraph_text(*document, 1), "See Ex. 5 here.\r");
  link_first_citation(*document, "Ex. 5.pdf");
  document->save_as(folder.file("out.docx"));
  EXPECT_EQ(paragraph_text(*open_docx(folder.file("out.docx"), true), 1),
            "See Ex. 5 here.\r");
}

struct Refusal {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* message;
};

TEST(HostilePackages, AmbiguousOrUnsafeArchivesAreRefused) {
  const std::string document = simple_document();
  const Refusal cases[] = {
      {"two entries of one name",
       [&](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", package_relationships(kTransitionalRels)},
                       {"word/document.xml", document}, {"word/documenX.xml", "<w:document/>"}});
         rename_in_headers(p, "word/documenX.xml", "word/document.xml");
       },
       "two parts named word/document.xml"},
      {"two names that differ only in letter case",
       [&](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", package_relationships(kTransitionalRels)},
                       {"word/document.xml", document}, {"Word/Document.xml", "<w:document/>"}});
       },
       "two parts named Word/Document.xml"},
      {"a Unicode-path field naming another entry",
       [&](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", package_relationships(kTransitionalRels)},
                       {"word/document.xml", document}, {"word/other.xml", "<w:document/>"}});
         add_unicode_path(p, "word/other.xml", "word/document.xml");
       },
       "two parts named word/document.xml"},
      {"a name that climbs out of the package",
       [&](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", package_relationships(kTransitionalRels)},
                       {"word/document.xml", document}, {"word/../../evil.xml", "<x/>"}});
       },
       "outside itself (word/../../evil.xml)"},
      {"an absolute name",
       [&](const std::string& p) {
         write_zip(p, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", package_relationships(kTransitionalRels)},
                       {"word/document.xml", document}, {"/etc/evil.xml", "<x/>"}});
       },
       "outside itself (/etc/evil.xml)"},
      {"a local header that names another entry",
       [&](const std::string& p) {
         write_zip(p, one_part_package(document));
         patch_local_header(p, "word/document.xml", [](std::string& zip, std::size_t header) { zip[header + 30] = 'W'; });
       },
       "the local header of word/document.xml disagrees with the central directory"},
  };
  for (const Refusal& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.file("in.docx");
    c.make(path);
    const std::string before = read_file(path);
    try {
      open_docx(path, false);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(read_file(path), before) << c.what;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.docx"}) << c.what;
  }
}

// Paragraph content nested `depth` levels deep in `element`, holding a citation.
std::string nested(const char* element, int depth) {
  std::string open;
  std::string close;
  for (int i = 0; i < depth; ++i) {
    open += std::string("<w:") + element + " w:element=\"x\">";
    close += std::string("</w:") + element + ">";
  }
  return std::string("<w:document ") + kWordNamespaces + "><w:body><w:p>" + open +
         "<w:r><w:t xml:space=\"preserve\">See Ex. 5 here.</w:t></w:r>" + close + "</w:p></w:body></w:document>";
}

TEST(HostilePackages, NestingPastTheLimitIsRefusedAndBelowItIsLinked) {
  const struct {
    const char* element;
    int depth;
  } refused[] = {{"smartTag", 20000}, {"customXml", 40000}};
  for (const auto& c : refused) {
    ScratchFolder folder;
    const std::string path = folder.file("in.docx");
    write_zip(path, one_part_package(nested(c.element, c.depth)));
    try {
      open_docx(path, true);
      ADD_FAILURE() << c.element << ": opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("word/document.xml nests its elements more than 1,000 deep"),
                std::string::npos)
          << e.what();
    }
  }
  // Inside the limit (with room for the levels of the body, the paragraph,
  // the run and the new hyperlink), every walk of the text and of the link's
  // insertion stays on the stack.
  ScratchFolder folder;
  const std::string input = folder.file("in.docx");
  const int depth = static_cast<int>(office::XmlPart::kMaxElementDepth) - 10;
  write_zip(input, one_part_package(nested("smartTag", depth)));
  auto document = open_docx(input, true);
  link_first_citation(*document, "Ex. 5.pdf");
  document->save_as(folder.file("out.docx"));
  EXPECT_EQ(paragraph_text(*open_docx(folder.file("out.docx"), true), 1),
            "See Ex. 5 here.\r");
}

TEST(HostilePackages, APartThatExpandsIntoMillionsOfElementsIsRefused) {
  // A few hundred kilobytes that expand into more tags than a part may hold,
  // or into more paragraphs than a document may.
  const struct {
    std::size_t paragraphs;
    std::string message;
  } cases[] = {
      {office::XmlPart::kMaxMarkupTags + 1, "word/document.xml is larger than a document may hold (more than 8,000,000 XML tags)"},
      {office::DocxDocument::kMaxParagraphs + 1,
       "word/document.xml is larger than a document may hold (more than " +
           std::to_string(office::DocxDocument::kMaxParagraphs) + " paragraphs)"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.file("in.docx");
    {
      std::string body;
      body.reserve(c.paragraphs * 6 + 200);
      body += std::string("<w:document ") + kWordNamespaces + "><w:body>";
      for (std::size_t i = 0; i < c.paragraphs; ++i) body += "<w:p/>";
      body += "</w:body></w:document>";
      write_zip(path, one_part_package(body));
    }
    try {
      open_docx(path, true);
      ADD_FAILURE() << c.message << ": opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(OtherWriters, StrictDocumentIsLinkedAndStaysStrict) {
  const std::string namespaces =
      std::string("xmlns:w=\"") + kStrictWord + "\" xmlns:r=\"" + kStrictRels + "\" w:conformance=\"strict\"";
  ScratchFolder folder;
  const std::string input = folder.file("strict.docx");
  write_zip(input, {{"[Content_Types].xml",
                     std::string(kContentTypes).insert(std::string(kContentTypes).size() - 8,
                                                      "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                                                      "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>")},
                    {"_rels/.rels", package_relationships(kStrictRels)},
                    {"word/_rels/document.xml.rels",
                     std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"") +
                         kStrictRels + "/footnotes\" Target=\"footnotes.xml\"/></Relationships>"},
                    {"word/document.xml", "<w:document " + namespaces + "><w:body>" + paragraph("See Ex. 5 here.") +
                                              "</w:body></w:document>"},
                    {"word/footnotes.xml", "<w:footnotes " + namespaces + "><w:footnote w:id=\"1\">" +
                                               paragraph("Compare Ex. 6.") + "</w:footnote></w:footnotes>"}});
  auto document = open_docx(input, true);
  EXPECT_EQ(document->text(office::Story::footnotes, document->note(office::Story::footnotes, 0)), "Compare Ex. 6.");
  link_first_citation(*document, "Ex. 5.pdf");
  const std::string output = folder.file("out.docx");
  document->save_as(output);

  // Everything we added speaks Strict: the relationship types, the r:id
  // namespace, the styles part.
  for (const char* part : {"word/document.xml", "word/_rels/document.xml.rels", "word/styles.xml", "[Content_Types].xml"}) {
    EXPECT_EQ(read_part(output, part).find("schemas.openxmlformats.org/officeDocument"), std::string::npos) << part;
    EXPECT_EQ(read_part(output, part).find(kTransitionalWord), std::string::npos) << part;
  }
  EXPECT_NE(read_part(output, "word/_rels/document.xml.rels").find(std::string(kStrictRels) + "/hyperlink\""),
            std::string::npos);
  EXPECT_NE(read_part(output, "word/_rels/document.xml.rels").find(std::string(kStrictRels) + "/styles\""),
            std::string::npos);
  EXPECT_NE(read_part(output, "word/document.xml").find("<w:hyperlink r:id="), std::string::npos);

  auto reopened = open_docx(output, true);
  EXPECT_EQ(paragraph_text(*reopened, 1), "See Ex. 5 here.\r");
  read_with_python(output, false);
  EXPECT_EQ(libreoffice_pdf_links(output), std::vector<std::string>{"Ex.%205.pdf"});
}

TEST(OtherWriters, DocumentInADefaultNamespaceKeepsItsNames) {
  ScratchFolder folder;
  const std::string input = folder.file("in.docx");
  write_zip(input, one_part_package(std::string("<document xmlns=\"") + kTransitionalWord + "\" xmlns:r=\"" +
                                    kTransitionalRels +
                                    "\"><body><p><r><t xml:space=\"preserve\">See Ex. 5 here.</t></r></p></body></document>"));
  const std::string output = link_and_read_back(folder, input, PythonReads::document);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(read_part(output, "word/document.xml").c_str()));
  pugi::xml_node root = xml.document_element();
  EXPECT_STREQ(root.name(), "document");
  EXPECT_STREQ(root.attribute("xmlns").value(), kTransitionalWord);
  pugi::xml_node hyperlink = root.child("body").child("p").child("hyperlink");
  ASSERT_TRUE(hyperlink) << "the new element takes the default namespace, like its neighbours";
  EXPECT_TRUE(hyperlink.attribute("r:id"));
}

TEST(OtherWriters, NewAttributesUseTheRelationshipsPrefixOnlyWhenItIsAName) {
  const struct {
    const char* prefix;
    const char* written;
    PythonReads python;
  } cases[] = {
      {"rel", "rel:id", PythonReads::document},
      // "2" is no XML name: lxml refuses the part as it comes, LibreOffice
      // reads it, and no reader accepts an attribute "2:id".
      {"2", "r:id", PythonReads::nothing},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string input = folder.file("in.docx");
    write_zip(input, one_part_package(std::string("<w:document xmlns:w=\"") + kTransitionalWord + "\" xmlns:" +
                                      c.prefix + "=\"" + kTransitionalRels + "\"><w:body>" +
                                      paragraph("See Ex. 5 here.") + "</w:body></w:document>"));
    const std::string output = link_and_read_back(folder, input, c.python);
    const std::string xml = read_part(output, "word/document.xml");
    EXPECT_NE(xml.find(std::string("<w:hyperlink ") + c.written + "=\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("2:id"), std::string::npos) << xml;
  }
}

TEST(FileNames, ControlCharactersAndColonsStayOutOfTheXml) {
  const struct {
    const char* file;
    const char* target;
  } cases[] = {
      {"Ex. 5\x01\x1F.pdf", "Ex.%205%01%1F.pdf"},
      {"Ex.17.a:b.pdf", "Ex.17.a%3Ab.pdf"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string input = folder.file("in.docx");
    write_docx(input, {.body = paragraph("See Ex. 5 here.")});
    auto document = open_docx(input, true);
    link_first_citation(*document, c.file, std::string("Link to ") + c.file);
    const std::string output = folder.file("out.docx");
    document->save_as(output);
    const std::string rels = read_part(output, "word/_rels/document.xml.rels");
    EXPECT_NE(rels.find(std::string("Target=\"") + c.target + "\""), std::string::npos) << rels;
    const std::string xml = read_part(output, "word/document.xml");
    EXPECT_EQ(xml.find("&#"), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:tooltip=\"Link to " + office::without_control_characters(c.file) + "\""), std::string::npos)
        << xml;
    EXPECT_EQ(read_with_python(output, true), "See Ex. 5 here.\n") << c.file;
    EXPECT_EQ(libreoffice_pdf_links(output), std::vector<std::string>{c.target}) << c.file;
  }
}

}  // namespace
}  // namespace parvello::testing
