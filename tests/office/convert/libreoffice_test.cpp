// The LibreOffice converter: a real conversion and the ways a conversion fails.
// Each run of soffice costs seconds, so only two tests start one.
#include "office/convert/libreoffice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "office/opc/package.h"

namespace fs = std::filesystem;
using parvello::office::Conversion;
using parvello::office::convert_with_libreoffice;
using parvello::office::OfficeError;

namespace {

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Temporary folders our conversions left behind in this process.
int leftover_work_folders() {
  const std::string prefix = "parvello-soffice-" + std::to_string(::getpid()) + "-";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

class LibreOfficeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("parvello-lo-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "out");
    // A name with a space and a shell metacharacter: it must reach soffice as is.
    input_ = dir_ / "My $(brief).txt";
    write_file(input_, "Plain text for the converter.\n");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path dir_;
  static fs::path input_;
};

fs::path LibreOfficeTest::dir_;
fs::path LibreOfficeTest::input_;

TEST_F(LibreOfficeTest, ConvertsToPdfInTheOutputFolderUnderTheInputStem) {
  const std::string pdf =
      convert_with_libreoffice({input_.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
  EXPECT_EQ(fs::path(pdf), dir_ / "out" / "My $(brief).pdf");
  EXPECT_EQ(read_file(pdf).rfind("%PDF-", 0), 0u);
  EXPECT_EQ(read_file(input_), "Plain text for the converter.\n");
  EXPECT_EQ(leftover_work_folders(), 0);
}

TEST_F(LibreOfficeTest, CorruptInputThatLibreOfficeCannotLoadIsAnError) {
  // soffice exits 0 here but writes nothing.
  const fs::path broken = dir_ / "broken.docx";
  write_file(broken, std::string("PK\x03\x04", 4) + "not really a package");
  try {
    convert_with_libreoffice({broken.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
    FAIL() << "no error";
  } catch (const OfficeError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("LibreOffice could not convert " + broken.string() + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find("could not be loaded"), std::string::npos)
        << message;  // soffice's own words
  }
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken.pdf"));
  EXPECT_EQ(leftover_work_folders(), 0);
}

struct FailureCase {
  const char* name;
  std::string input;
  std::string output_dir;
  std::chrono::seconds time_limit;
  const char* path_variable;  // PATH during the call; nullptr keeps it
  const char* reason;
};

TEST_F(LibreOfficeTest, FailuresNameTheFileAndTheReason) {
  const std::string out = (dir_ / "out").string();
  const FailureCase cases[] = {
      {"missing input", (dir_ / "absent.docx").string(), out, std::chrono::seconds(60), nullptr,
       "does not exist"},
      {"missing output folder", input_.string(), (dir_ / "nowhere").string(),
       std::chrono::seconds(60), nullptr, "output folder does not exist"},
      {"soffice not installed", input_.string(), out, std::chrono::seconds(60), "/nonexistent",
       "not installed"},
      {"time limit", input_.string(), out, std::chrono::seconds(0), nullptr,
       "did not finish within 0 seconds"},
  };
  const std::string saved_path = std::getenv("PATH");
  for (const FailureCase& c : cases) {
    if (c.path_variable != nullptr) ::setenv("PATH", c.path_variable, 1);
    try {
      Conversion conversion{c.input, c.output_dir, "pdf:writer_pdf_Export"};
      conversion.time_limit = c.time_limit;
      convert_with_libreoffice(conversion);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const OfficeError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("LibreOffice could not convert " + c.input + ": ", 0), 0u) << c.name;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
    ::setenv("PATH", saved_path.c_str(), 1);
  }
  EXPECT_EQ(leftover_work_folders(), 0);
}

}  // namespace
