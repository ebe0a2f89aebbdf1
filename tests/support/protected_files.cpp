#include "tests/support/protected_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/run_command.h"

namespace fs = std::filesystem;

namespace parvello::testing {

namespace {

constexpr const char* kLibraries = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
 <library:library library:name="Standard" library:link="false"/>
</library:libraries>
)";

constexpr const char* kScriptLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false">
 <library:element library:name="Module1"/>
</library:library>
)";

constexpr const char* kDialogLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false"/>
)";

// Makes a new text document and a new sheet, each citing an exhibit, and
// stores each with and without the password. The folder comes from the
// environment.
constexpr const char* kModule = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub Store(doc As Object, name As String, filter As String, password As String)
  Dim args(1) As New com.sun.star.beans.PropertyValue
  args(0).Name = &quot;FilterName&quot;
  args(0).Value = filter
  args(1).Name = &quot;Password&quot;
  args(1).Value = password
  If password = &quot;&quot; Then ReDim Preserve args(0)
  doc.storeToURL(ConvertToURL(Environ(&quot;PROTECTED_FOLDER&quot;) &amp; &quot;/&quot; &amp; name), args())
End Sub

Sub MakeFiles
  Dim hidden(0) As New com.sun.star.beans.PropertyValue
  hidden(0).Name = &quot;Hidden&quot;
  hidden(0).Value = True
  Dim doc As Object
  doc = StarDesktop.loadComponentFromURL(&quot;private:factory/swriter&quot;, &quot;_blank&quot;, 0, hidden())
  doc.getText().setString(&quot;The contract (Ex. 5) was signed.&quot;)
  Store(doc, &quot;Locked.doc&quot;, &quot;MS Word 97&quot;, &quot;secret&quot;)
  Store(doc, &quot;Plain.doc&quot;, &quot;MS Word 97&quot;, &quot;&quot;)
  Store(doc, &quot;Locked.docx&quot;, &quot;MS Word 2007 XML&quot;, &quot;secret&quot;)
  doc.close(True)
  doc = StarDesktop.loadComponentFromURL(&quot;private:factory/scalc&quot;, &quot;_blank&quot;, 0, hidden())
  doc.getSheets().getByIndex(0).getCellByPosition(0, 0).setString(&quot;Ex. 5&quot;)
  Store(doc, &quot;Locked.xls&quot;, &quot;MS Excel 97&quot;, &quot;secret&quot;)
  Store(doc, &quot;Plain.xls&quot;, &quot;MS Excel 97&quot;, &quot;&quot;)
  doc.close(True)
End Sub
</script:module>
)";

void write(const fs::path& path, const char* text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

ProtectedFiles make_files() {
  ProtectedFiles files;
  const fs::path folder = fs::temp_directory_path() / ("parvello-protected-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const fs::path basic = folder / "profile" / "user" / "basic";
  write(basic / "script.xlc", kLibraries);
  write(basic / "dialog.xlc", kLibraries);
  write(basic / "Standard" / "script.xlb", kScriptLibrary);
  write(basic / "Standard" / "dialog.xlb", kDialogLibrary);
  write(basic / "Standard" / "Module1.xba", kModule);
  const fs::path out = folder / "files";
  fs::create_directories(out);
  const CommandResult made =
      run_command({"env", "PROTECTED_FOLDER=" + out.string(), "soffice", "--headless", "--norestore",
                   "-env:UserInstallation=file://" + (folder / "profile").string(),
                   "vnd.sun.star.script:Standard.Module1.MakeFiles?language=Basic&location=application"});
  files.folder = out.string();
  files.locked_doc = (out / "Locked.doc").string();
  files.locked_xls = (out / "Locked.xls").string();
  files.locked_docx = (out / "Locked.docx").string();
  files.plain_doc = (out / "Plain.doc").string();
  files.plain_xls = (out / "Plain.xls").string();
  for (const std::string& file :
       {files.locked_doc, files.locked_xls, files.locked_docx, files.plain_doc, files.plain_xls}) {
    if (!fs::exists(file) && files.error.empty()) files.error = "LibreOffice did not write " + file + ": " + made.err;
  }
  return files;
}

}  // namespace

const ProtectedFiles& protected_files() {
  // The files and LibreOffice's profile go when the test program ends.
  struct Made {
    ProtectedFiles files = make_files();
    ~Made() {
      std::error_code ec;
      fs::remove_all(fs::path(files.folder).parent_path(), ec);
    }
  };
  static const Made made;
  return made.files;
}

}  // namespace parvello::testing
