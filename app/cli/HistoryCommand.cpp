// sova-cli history: a subject's measurements over time, as CSV or JSON for
// other programs, or as the progress charts (PNG or a one-page PDF).
//
//   history --custno NUMBER [--data-dir DIR] (--csv FILE | --json FILE | --png FILE [--size WxH] | --pdf FILE)
#include "analysis/VisitProgress.h"
#include "base/DataFolder.h"
#include "base/MeridianModel.h"
#include "base/SettingsFile.h"
#include "cli/Commands.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Printed to standard output by --help or -h. The loop reads the arguments in order, so an unknown
// argument before --help still ends in a usage error.
const char kUsage[] =
    "usage: sova-cli history --custno NUMBER [--data-dir DIR]\n"
    "                        (--csv FILE | --json FILE | --png FILE [--size WxH] | --pdf FILE)\n"
    "A subject's measurements in date order with the 24 raw values, the indices\n"
    "and the grades of each: CSV (UTF-8 with BOM, one header row) or JSON; or the\n"
    "progress charts as a PNG (default 1200x800) or a one-page PDF. Factors and\n"
    "measuring order are the data folder's settings. Prints a JSON object naming\n"
    "the file written.\n";

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed open, a short
// write or a failed commit leaves any existing file as it was. The error text is the QSaveFile's
// own, whichever step failed.
bool writeFile(const QString &path, const QByteArray &data, QString *error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
    *error = f.errorString();
    return false;
  }
  return true;
}

} // namespace

int HistoryCommand(const QStringList &args) {
  QString custNo, dataDir, csv, json, png, pdf, sizeText;
  bool haveCustNo = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromLatin1(kUsage));
      return 0;
    }
    // Every option takes a value, and a repeated option keeps the last value given. Anything not
    // in this list, including a bare value, is a usage error.
    QString *target = a == u"--custno"     ? &custNo
                      : a == u"--data-dir" ? &dataDir
                      : a == u"--csv"      ? &csv
                      : a == u"--json"     ? &json
                      : a == u"--png"      ? &png
                      : a == u"--pdf"      ? &pdf
                      : a == u"--size"     ? &sizeText
                                           : nullptr;
    if (!target)
      return CliUsageError(QStringLiteral("history: unexpected argument '%1'").arg(a));
    // An option that is the last argument has no value and is rejected here, before the read past
    // the end of args.
    if (i + 1 >= args.size())
      return CliUsageError(QStringLiteral("history: %1 needs a value").arg(a));
    *target = args.at(++i);
    // Giving --custno with an empty value still sets haveCustNo, but the isEmpty check below
    // rejects it.
    haveCustNo = haveCustNo || a == u"--custno";
  }
  if (!haveCustNo || custNo.isEmpty())
    return CliUsageError(QStringLiteral("history: --custno NUMBER is missing"));
  // Exactly one output is allowed, and an option given an empty string counts as absent. For
  // example, --csv a.csv --png b.png counts 2 and fails.
  const int outputs = int(!csv.isEmpty()) + int(!json.isEmpty()) + int(!png.isEmpty()) + int(!pdf.isEmpty());
  if (outputs != 1)
    return CliUsageError(QStringLiteral("history: give one of --csv, --json, --png and --pdf"));
  QSize size(1200, 800);
  if (!sizeText.isEmpty()) {
    // One to five digits on each side of x or X, so '1600x900' gives 1600 by 900. A well-formed
    // size without --png is rejected as well.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(sizeText.trimmed());
    if (!m.hasMatch() || png.isEmpty())
      return CliUsageError(QStringLiteral("history: --size WIDTHxHEIGHT goes with --png, not '%1'").arg(sizeText));
    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    // The bounds are checked after parsing, so '99999x1' matches the pattern but fails here.
    if (size.width() < 400 || size.height() < 300 || size.width() > 10000 || size.height() > 10000)
      return CliUsageError(QStringLiteral("history: --size %1 is outside 400x300 to 10000x10000").arg(sizeText));
  }

  // Only --data-dir is passed on, so ResolveDataFolder gets either that pair or an empty list.
  const QString folder =
      ResolveDataFolder(dataDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("--data-dir"), dataDir});
  // Defaults are set first and the settings file overrides them. A missing file is not an error,
  // but a file that cannot be read ends the command.
  Settings s;
  SetDefaultSettings(s);
  if (QFileInfo::exists(SettingsFilePath(folder))) {
    const SettingsReadResult read = ReadSettings(s, SettingsFilePath(folder));
    if (!read.ok)
      return CliUsageError(QStringLiteral("history: ") + read.error);
  }
  MeridianModel model;
  // The model takes the measuring order and factors from the settings. Its MeridianFactor goes to
  // the loader, and the model itself goes to every output writer.
  ApplyOrderAndFactorModes(model, s.OrderMode, s.CustomOrder, s.FactorMode, s.CustomFactor);

  const QString path = FindFileNoCase(folder, QLatin1String(DbFile::Working));
  if (!QFileInfo::exists(path))
    return CliUsageError(QStringLiteral("history: the working database %1 does not exist").arg(path));
  const QString connection = QStringLiteral("sova-cli-history");
  SubjectProgress progress;
  QString problem;
  {
    // db lives only in this block, so no handle to the named connection remains when
    // CloseDatabaseConnection removes it.
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadOnly, connection, &problem);
    // problem is cleared only when loading succeeds. Any message left by opening or loading stays
    // and ends the command below.
    if (db.isValid() && db.isOpen())
      LoadSubjectProgress(db, custNo, model.MeridianFactor, &progress, &problem) ? problem.clear() : void();
  }
  CloseDatabaseConnection(connection);
  if (!problem.isEmpty())
    return CliUsageError(QStringLiteral("history: ") + problem);

  QString file, error;
  bool ok = true;
  if (!csv.isEmpty()) {
    file = csv;
    ok = writeFile(csv, ProgressCsv(progress, model), &error);
  } else if (!json.isEmpty()) {
    file = json;
    ok = writeFile(json, ProgressJson(progress, model), &error);
  } else if (!png.isEmpty()) {
    file = png;
    // RGB32 is filled with white first, so the painter draws on a white background.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      PaintProgressPage(painter, progress, model, size);
    }
    // QImage::save reports only a bool, so a fixed error text is set. It is used only when ok is
    // false.
    ok = image.save(png, "PNG");
    error = QStringLiteral("cannot write the picture");
  } else {
    file = pdf;
    // At 96 dots per inch the page has the pixel size of a screen and the
    // fonts their screen size; the output stays vector.
    QPdfWriter writer(pdf);
    writer.setResolution(96);
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setTitle(ProgressReportTitle(progress));
    QPainter painter;
    ok = painter.begin(&writer);
    if (ok) {
      // The page size is taken in device units after the margins, so the same painting code fits
      // the PDF page as it fits the PNG.
      PaintProgressPage(painter, progress, model, QSize(writer.width(), writer.height()));
      ok = painter.end();
    }
    error = QStringLiteral("cannot write the PDF");
  }
  if (!ok)
    return CliUsageError(QStringLiteral("history: cannot write '%1': %2").arg(file, error));
  // The path is JSON-escaped by wrapping it in a one-element array, printing it compactly and
  // cutting off the brackets. For example, ["/tmp/a.csv"] becomes "/tmp/a.csv".
  CliPrint(QStringLiteral("{\"file\":%1,\"visits\":%2,\"undated\":%3}\n")
               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{QFileInfo(file).absoluteFilePath()}).toJson(
                                          QJsonDocument::Compact))
                        .mid(1)
                        .chopped(1))
               .arg(progress.visits.size())
               .arg(progress.undatedCount()));
  return 0;
}
