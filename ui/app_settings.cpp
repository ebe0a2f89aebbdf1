// What the window remembers between runs, in the user's settings
// (QSettings, INI format, "Parvello/Parvello"): the folder of the last
// document chosen, where the Open dialog starts; the last exhibit folder,
// where the folder chooser starts when it lies under the document's folder;
// and the options: mode and sub-modes, Bates prefix, hidden links, page
// automation and its example, the filing PDF and its options, the record's
// styles and styles file. The options are read once the window is built and
// written when a run starts and when the window closes; folders are written
// as they are chosen.
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "filing/court_profile.h"
#include "ui/parvello_app.h"

namespace parvello {

namespace {

QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Parvello"), QStringLiteral("Parvello")); }

// The string options, each under its key.
struct StringOption {
  const char* key;
  StringVar ParvelloApp::*variable;
};
constexpr StringOption kStringOptions[] = {
    {"mode", &ParvelloApp::processing_mode},
    {"word_submode", &ParvelloApp::word_submode_var},
    {"excel_submode", &ParvelloApp::excel_submode_var},
    {"bates_prefix", &ParvelloApp::bates_prefix_var},
    {"page_example", &ParvelloApp::exemplary_citation_var},
    {"page_number", &ParvelloApp::exemplary_page_var},
    {"exhibit_order", &ParvelloApp::exhibit_order_var},
    {"court", &ParvelloApp::court_var},
    {"record_styles", &ParvelloApp::record_styles_var},
    {"styles_file", &ParvelloApp::styles_file_var},
};

struct BoolOption {
  const char* key;
  BoolVar ParvelloApp::*variable;
};
constexpr BoolOption kBoolOptions[] = {
    {"hidden_links", &ParvelloApp::use_black_hyperlinks},
    {"page_links", &ParvelloApp::page_automation_var},
    {"filing_pdf", &ParvelloApp::filing_pdf_var},
    {"slip_sheets", &ParvelloApp::slip_sheets_var},
    {"ocr", &ParvelloApp::ocr_var},
    {"pdfa", &ParvelloApp::pdfa_var},
};

// Values the window's controls can show; anything else read back is ignored.
bool allowed(const char* key, const QString& value) {
  const QString name = QString::fromLatin1(key);
  if (name == QLatin1String("mode")) return value == QLatin1String("word") || value == QLatin1String("excel");
  if (name.endsWith(QLatin1String("submode"))) {
    return value == QLatin1String("exhibit") || value == QLatin1String("bates") || value == QLatin1String("record");
  }
  if (name == QLatin1String("exhibit_order")) return value == QLatin1String("number") || value == QLatin1String("cited");
  if (name == QLatin1String("court")) return value.isEmpty() || filing::find_court_profile(value.toStdString()).ok();
  return true;
}

const QString kDocumentFolder = QStringLiteral("folders/document");
const QString kExhibitFolder = QStringLiteral("folders/exhibits");

}  // namespace

void ParvelloApp::load_settings() {
  QSettings stored = settings();
  for (const StringOption& option : kStringOptions) {
    const QString key = QStringLiteral("options/") + QString::fromLatin1(option.key);
    if (!stored.contains(key)) continue;
    const QString value = stored.value(key).toString();
    if (allowed(option.key, value)) (this->*option.variable).set(value);
  }
  for (const BoolOption& option : kBoolOptions) {
    const QString key = QStringLiteral("options/") + QString::fromLatin1(option.key);
    if (stored.contains(key)) (this->*option.variable).set(stored.value(key).toBool());
  }
  // The controls follow the restored values (the page entries take text
  // from the start, whatever the switch says).
  reload_record_styles();
  on_mode_changed();
}

void ParvelloApp::save_settings() const {
  QSettings stored = settings();
  for (const StringOption& option : kStringOptions) {
    stored.setValue(QStringLiteral("options/") + QString::fromLatin1(option.key), (this->*option.variable).get());
  }
  for (const BoolOption& option : kBoolOptions) {
    stored.setValue(QStringLiteral("options/") + QString::fromLatin1(option.key), (this->*option.variable).get());
  }
}

QString ParvelloApp::last_folder() const {
  const QString folder = settings().value(kDocumentFolder).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void ParvelloApp::remember_document_folder(const QString& folder) { settings().setValue(kDocumentFolder, folder); }

void ParvelloApp::remember_exhibit_folder(const QString& folder) { settings().setValue(kExhibitFolder, folder); }

QString ParvelloApp::folder_chooser_start(const std::string& document) const {
  const QString document_folder = QFileInfo(QString::fromStdString(document)).absolutePath();
  const QString exhibits = settings().value(kExhibitFolder).toString();
  // Exhibits usually lie beside the brief or in a folder below it.
  if (!exhibits.isEmpty() && QFileInfo(exhibits).isDir() &&
      QDir(exhibits).absolutePath().startsWith(QDir(document_folder).absolutePath() + QLatin1Char('/'))) {
    return exhibits;
  }
  return document_folder;
}

}  // namespace parvello
