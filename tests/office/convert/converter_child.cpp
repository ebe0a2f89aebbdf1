// A program for the warm converter's tests: it starts the converter as our
// programs do, converts a file with it, says "converted" on its standard
// output, and then exits once its standard input closes, unless a signal
// ends it first.
//
//   converter_child <file> <output folder>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "core/trace.h"
#include "office/convert/libreoffice.h"
#include "office/files/private_folder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: converter_child <file> <output folder>\n");
    return 2;
  }
  parvello::set_trace_enabled(false);
  parvello::office::remove_private_folders_on_signals();
  parvello::office::warm_up_converter();
  try {
    parvello::office::convert_with_libreoffice({argv[1], argv[2], "pdf"});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("converted\n");
  std::fflush(stdout);
  char ignored[64];
  while (::read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
  }
  return 0;
}
