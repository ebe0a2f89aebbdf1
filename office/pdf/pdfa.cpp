/*
 * Edits a QPDF in place so that the file later written from it can be PDF/A-2b; nothing is written
 * here. The Info dictionary is rebuilt first, because that step collects the XMP elements the
 * metadata stream then embeds, and both take their dates from one reading of the clock. The output
 * intent and the images are handled for the whole document, then each page has its annotations and
 * graphics states changed and its fonts noted. The caller passes pdfa_writer_options to its
 * QPDFWriter to complete the work.
 */
#include "office/pdf/pdfa.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <chrono>
#include <ctime>

#include "office/pdf/image_pages.h"
#include "office/pdf/srgb_profile.h"

namespace parvello::office {

namespace {

// Goes into both the Info dictionary and the XMP, which have to agree.
constexpr const char* kProducer = "Parvello";
constexpr const char* kSrgbName = "sRGB IEC61966-2.1";

// Annotation flags (the /F entry).
constexpr int kInvisible = 1;
constexpr int kHidden = 2;
constexpr int kPrint = 4;
constexpr int kNoView = 32;
constexpr int kToggleNoView = 256;

// An Info entry kept and the XMP property that says the same.
struct InfoProperty {
  const char* key;
  // The {} marks where filled() puts the escaped value. An author string becomes a single list
  // item, even when it names several people.
  const char* element;  // the XMP element, with its structure
};
// dc:title is written from the title given.
constexpr std::array<InfoProperty, 4> kKeptInfo = {{
    {"/Author", "<dc:creator><rdf:Seq><rdf:li>{}</rdf:li></rdf:Seq></dc:creator>"},
    {"/Subject", "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">{}</rdf:li></rdf:Alt></dc:description>"},
    {"/Keywords", "<pdf:Keywords>{}</pdf:Keywords>"},
    {"/Creator", "<xmp:CreatorTool>{}</xmp:CreatorTool>"},
}};

// Text fit for an XML element: markup escaped, and the control characters
// XML cannot hold dropped.
std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, fail
        // the comparison and be dropped. A carriage return is dropped too.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

// The element must contain {}, or replace() throws. Only the first one is filled, so a {} inside
// the text itself stays as it is.
std::string filled(const std::string& element, const std::string& text) {
  std::string out = element;
  out.replace(out.find("{}"), 2, xml_text(text));
  return out;
}

// Now in UTC, as PDF writes a date ("D:20260105143000Z") and as XMP does
// ("2026-01-05T14:30:00Z").
struct Dates {
  std::string pdf;
  std::string xmp;
};

// Called once for each marking, so that the Info and XMP dates cannot differ by a second.
Dates now() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // The two forms take 17 and 20 characters plus the closing null, well within 32.
  char pdf[32];
  char xmp[32];
  std::strftime(pdf, sizeof pdf, "D:%Y%m%d%H%M%SZ", &utc);
  std::strftime(xmp, sizeof xmp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return {pdf, xmp};
}

// The Info dictionary rebuilt with what the metadata says; the XMP
// elements of what it keeps are added to `properties`.
void write_info(QPDF& pdf, const std::string& title, const Dates& dates, std::string& properties) {
  // Taken before the trailer's entry is replaced below. Without an old dictionary every value
  // reads as null and only the title, producer and dates are written.
  QPDFObjectHandle old_info = pdf.getTrailer().getKey("/Info");
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
  for (const InfoProperty& property : kKeptInfo) {
    QPDFObjectHandle value = old_info.isDictionary() ? old_info.getKey(property.key) : QPDFObjectHandle::newNull();
    // An empty or non-string value is left out of both places, so neither names a property the
    // other lacks.
    if (!value.isString() || value.getUTF8Value().empty()) continue;
    info.replaceKey(property.key, QPDFObjectHandle::newUnicodeString(value.getUTF8Value()));
    properties += filled(property.element, value.getUTF8Value()) + "\n";
  }
  info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(kProducer));
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(dates.pdf));
  info.replaceKey("/ModDate", QPDFObjectHandle::newString(dates.pdf));
  pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
}

// `properties` holds finished elements from write_info, already escaped, and goes in as it stands;
// escaping it again would break its tags. The title is still plain text, so it passes through
// filled().
void write_metadata(QPDF& pdf, const std::string& title, const Dates& dates, const std::string& properties) {
  const std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
      " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "<pdfaid:part>2</pdfaid:part>\n"
      "<pdfaid:conformance>B</pdfaid:conformance>\n"
      "<dc:format>application/pdf</dc:format>\n" +
      filled("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">{}</rdf:li></rdf:Alt></dc:title>", title) + "\n" +
      properties + filled("<pdf:Producer>{}</pdf:Producer>", kProducer) + "\n" +
      "<xmp:CreateDate>" + dates.xmp + "</xmp:CreateDate>\n" + "<xmp:ModifyDate>" + dates.xmp +
      "</xmp:ModifyDate>\n" + "<xmp:MetadataDate>" + dates.xmp + "</xmp:MetadataDate>\n" +
      "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, xmp);
  stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  // Takes the place of metadata the catalog already had, which would describe the old Info
  // entries.
  pdf.getRoot().replaceKey("/Metadata", stream);
}

void write_output_intent(QPDF& pdf) {
  QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, std::string(srgb_profile()));
  // The number of colour components in the profile: red, green and blue.
  profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
  QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
  intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
  intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
  intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString(kSrgbName));
  intent.replaceKey("/Info", QPDFObjectHandle::newString(kSrgbName));
  intent.replaceKey("/DestOutputProfile", profile);
  // The whole array is replaced, so an output intent brought in with the PDF does not remain
  // beside this one.
  pdf.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({pdf.makeIndirectObject(intent)}));
}

// Printed, and shown on screen.
void make_annotations_printable(QPDFObjectHandle page) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (!annot.isDictionary()) continue;
    QPDFObjectHandle flags = annot.getKey("/F");
    const long long old_flags = flags.isInteger() ? flags.getIntValue() : 0;
    // Other flags survive. Flags of 66 (64 and hidden, 2) become 70 with print added, then 68 once
    // hidden is cleared; an annotation without flags ends with 4.
    const long long new_flags = (old_flags | kPrint) & ~(kInvisible | kHidden | kNoView | kToggleNoView);
    annot.replaceKey("/F", QPDFObjectHandle::newInteger(new_flags));
  }
}

// Images drawn as they are: every image is a stream, an object of its own.
void remove_interpolation(QPDF& pdf) {
  // Going through all objects, not page by page, also reaches images nested in forms. Without the
  // key a viewer uses the default, which is no interpolation.
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
      object.getDict().removeKey("/Interpolate");
    }
  }
}

// Colours as they are: the graphics states of `resources` lose their
// transfer functions.
void remove_transfer_functions(QPDFObjectHandle resources) {
  if (!resources.isDictionary()) return;
  QPDFObjectHandle states = resources.getKey("/ExtGState");
  if (!states.isDictionary()) return;
  // The handles share the document's own objects, so removing a key here changes the PDF, also for
  // other pages using the same state.
  for (auto [name, state] : states.ditems()) {
    if (!state.isDictionary()) continue;
    state.removeKey("/TR");
    // /Default asks for the device's own transfer function and is the one value PDF/A-2 allows
    // here.
    if (!state.getKey("/TR2").isNameAndEquals("/Default")) state.removeKey("/TR2");
  }
}

}  // namespace

std::vector<PdfFont> mark_pdfa_2b(QPDF& pdf, const std::string& title) {
  const Dates dates = now();
  std::string properties;
  write_info(pdf, title, dates, properties);
  write_metadata(pdf, title, dates, properties);
  write_output_intent(pdf);
  remove_interpolation(pdf);
  UnembeddedFonts fonts;
  const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    make_annotations_printable(pages[i]);
    const int number = static_cast<int>(i) + 1;
    // Called for the resources it hands to the callback; its own answer is not used. Fonts and
    // graphics states are both found through these resources, so one walk serves for both.
    shows_image(pages[i], [&](QPDFObjectHandle resources) {
      fonts.note(resources, number);
      remove_transfer_functions(resources);
    });
  }
  // `found` is a member of a local, which a plain return would copy.
  return std::move(fonts.found);
}

// To be applied before write(). QPDFWriter otherwise carries over the encryption of the PDF it was
// given.
void pdfa_writer_options(QPDFWriter& writer) {
  writer.setPreserveEncryption(false);
  // This level decodes general filters such as LZW, which are then compressed again with Flate,
  // but leaves JPEG data as it is, so images lose no quality.
  writer.setDecodeLevel(qpdf_dl_generalized);
  writer.setCompressStreams(true);
}

}  // namespace parvello::office
