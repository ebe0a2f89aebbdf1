// The text rule of the rewrite: which parts of a string are file URLs and what
// each becomes, in the Windows flavour (on Windows-style paths) and the POSIX one.
#include <gtest/gtest.h>

#include <string>

#include "office/pdf/pdf_links.h"

using parvello::PathFlavour;
using parvello::PathStyle;
using parvello::office::relative_link_text;

namespace {

struct Case {
  const char* pdf_folder;
  std::string text;
  std::string expected;
};

TEST(RelativeLinkText, WindowsFlavour) {
  const PathStyle style{PathFlavour::windows, "C:\\Work"};
  const Case cases[] = {
      // The worked example.
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex.%205.pdf%23page=12",
       "../Exhibits/Ex.%205.pdf#page=12"},
      {"C:\\Matter\\Out", "file:///C:/Matter/Out/Exhibits/Ex.%206.pdf", "Exhibits/Ex.%206.pdf"},
      // Already relative: only the page fragment changes.
      {"C:\\Matter\\Out", "Exhibits/Ex.%207.pdf%23page=3", "Exhibits/Ex.%207.pdf#page=3"},
      {"C:\\Matter\\Out", "../Exhibits/Ex.%207.pdf", "../Exhibits/Ex.%207.pdf"},
      // Upper-case scheme is not a file URL here.
      {"C:\\Matter\\Out", "FILE:///C:/Matter/Exhibits/Ex.pdf", "FILE:///C:/Matter/Exhibits/Ex.pdf"},
      // Nothing that can be a path right after "file:///".
      {"C:\\Matter\\Out", "file:///)x", "file:///)x"},
      {"C:\\Matter\\Out", "file:/// C:/x.pdf", "file:/// C:/x.pdf"},
      {"C:\\Matter\\Out", "file:///>", "file:///>"},
      {"C:\\Matter\\Out", "file:///%23page=2", "file:///#page=2"},
      // The path ends at ")", whitespace, ">", "#" (the rest follows unchanged).
      {"C:\\Matter\\Out", "file:///C:/Matter/Ex%20(A)/x.pdf", "../Ex%20(A)/x.pdf"},
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex(1).pdf%23page=2",
       "../Exhibits/Ex(1).pdf#page=2"},
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex 5.pdf", "../Exhibits/Ex 5.pdf"},
      {"C:\\Matter\\Out",
       "file:///C:/Matter/Exhibits/Ex\xA0"
       "5.pdf",
       "../Exhibits/Ex\xA0"
       "5.pdf"},
      {"C:\\Matter\\Out", "<file:///C:/Matter/x.pdf>", "<../x.pdf>"},
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex.pdf#section2",
       "../Exhibits/Ex.pdf#section2"},
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex.pdf%23page=", "../Exhibits/Ex.pdf#page="},
      {"C:\\Matter\\Out", "file:///C:/Matter/Exhibits/Ex.pdf%23page=7b",
       "../Exhibits/Ex.pdf#page=7b"},
      // Another drive stays absolute, with its page decoded.
      {"C:\\Matter\\Out", "file:///D:/Exhibits/Ex.pdf%23page=2",
       "file:///D:/Exhibits/Ex.pdf#page=2"},
      // Folder names compared without regard to case; a drive letter too.
      {"C:\\Matter\\Out", "file:///c:/MATTER/out/Exhibits/Ex.pdf", "Exhibits/Ex.pdf"},
      // "%20" in the link against a space in the folder: they differ there.
      {"C:\\Case Files\\Out", "file:///C:/Case%20Files/Exhibits/Ex.pdf",
       "../../Case%20Files/Exhibits/Ex.pdf"},
      // The folder itself, and "." / ".." inside the link's path.
      {"C:\\Matter\\Out", "file:///C:/Matter/Out", "."},
      {"C:\\Matter\\Out", "file:///C:/Matter/./Out/../Exhibits/Ex.pdf", "../Exhibits/Ex.pdf"},
      // Every URL of a string, without overlap; text around them stays.
      {"C:\\Matter\\Out", "see file:///C:/Matter/A.pdf%23page=1 and file:///C:/Matter/Out/B.pdf.",
       "see ../A.pdf#page=1 and B.pdf."},
      {"C:\\Matter\\Out", "file:///C:/Matter/A.pdffile:///C:/B.pdf", "../A.pdffile:/C:/B.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relative_link_text(c.text, c.pdf_folder, style), c.expected) << c.text;
  }
}

TEST(RelativeLinkText, PosixFlavour) {
  const PathStyle style{PathFlavour::posix, "/home/u"};
  const Case cases[] = {
      {"/home/u/Case/Out", "file:///home/u/Case/Exhibits/Ex.%205.pdf", "../Exhibits/Ex.%205.pdf"},
      {"/home/u/Case/Out", "file:///home/u/Case/Exhibits/Ex.%205.pdf%23page=3",
       "../Exhibits/Ex.%205.pdf#page=3"},
      {"/home/u/Case/Out", "file:///home/u/Case/Out/Ex.pdf", "Ex.pdf"},
      {"/home/u/Case/Out", "file:///mnt/usb/Ex.pdf", "../../../../mnt/usb/Ex.pdf"},
      // Letter case counts on POSIX.
      {"/home/u/Case/Out", "file:///home/u/case/Ex.pdf", "../../case/Ex.pdf"},
      {"/home/u/Case Files/Out", "file:///home/u/Case%20Files/Ex.pdf", "../../Case%20Files/Ex.pdf"},
      {"/home/u/Case/Out", "FILE:///home/u/Case/Ex.pdf", "FILE:///home/u/Case/Ex.pdf"},
      {"/home/u/Case/Out", "file:///home/u/Case/Ex(1).pdf%23page=4", "../Ex(1).pdf#page=4"},
      {"/home/u/Case/Out", "file:///home/u/Case/Ex.pdf#top", "../Ex.pdf#top"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relative_link_text(c.text, c.pdf_folder, style), c.expected) << c.text;
  }
}

}  // namespace
