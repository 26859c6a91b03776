// sova-cli compare-report --mkey A [--mkey B] [--mode bars|curve] [--data-dir DIR] --pdf FILE
//
// Writes the comparison report of stored measurement A (the base data) against
// B, as the comparison window prints it, into a PDF file; without B the page
// as it prints before a measurement is chosen. Prints a JSON summary.
#include "analysis/Comparison.h"
#include "analysis/ComparisonReport.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/PrintUnits.h"
#include "base/Prompter.h"
#include "base/SettingsFile.h"
#include "cli/Commands.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Printed for --help or -h before any other argument is looked at.
const char kUsage[] =
    "usage: sova-cli compare-report --mkey A [--mkey B] [--mode bars|curve] [--data-dir DIR] --pdf FILE\n"
    "Writes the comparison report of stored measurement A (the base data) against\n"
    "measurement B into a one-page PDF; without B the page shows A alone, as it\n"
    "prints before a measurement is chosen. Mode: bars (default) or curve.\n"
    "Prints a JSON summary.\n";

// One side of the comparison as JSON. The side's day number is turned into ISO date text.
QJsonObject sideJson(qint64 mkey, const ComparisonSide &side) {
  QJsonObject o;
  o.insert(QStringLiteral("mkey"), double(mkey));
  o.insert(QStringLiteral("custNo"), side.custNo);
  o.insert(QStringLiteral("name"), side.name);
  o.insert(QStringLiteral("mean"), side.mean);
  o.insert(QStringLiteral("highPotential"), side.highPotential);
  o.insert(QStringLiteral("date"), FromDayNumber(side.date).toString(Qt::ISODate));
  return o;
}

// Whole numbers above 0 only; "0", "-1" and "1.5" are refused.
bool parseKey(const QString &text, qint64 *out) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok || v <= 0)
    return false;
  *out = v;
  return true;
}

} // namespace

int CompareReportCommand(const QStringList &args) {
  QList<qint64> keys;
  QString mode = QStringLiteral("bars"), dataDir, pdf;
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args.at(i);
    if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromUtf8(kUsage));
      return 0;
    }
    // Returns 1 when a matches the option and a value was read, -1 when the option is last with no
    // value, and 0 when it is another option. The separate form consumes the next argument by
    // advancing the loop's i.
    auto value = [&](const char *option, QString *out) {
      const QString name = QString::fromLatin1(option);
      if (a == name) {
        if (i + 1 >= args.size())
          return -1;
        *out = args.at(++i);
        return 1;
      }
      if (a.startsWith(name + u'=')) {
        *out = a.mid(name.size() + 1);
        return 1;
      }
      return 0;
    };
    QString v;
    int r;
    // --mkey may repeat, and keys are kept in the order given, the first being the base. "--mkey="
    // with nothing after it fails parseKey.
    if ((r = value("--mkey", &v)) != 0) {
      qint64 key = 0;
      if (r < 0 || !parseKey(v, &key))
        return CliUsageError(QStringLiteral("compare-report: --mkey needs a measurement key (a whole number above 0)"));
      keys << key;
    } else if ((r = value("--mode", &mode)) != 0) {
      if (r < 0 || (mode != u"bars" && mode != u"curve"))
        return CliUsageError(QStringLiteral("compare-report: --mode is bars or curve"));
    } else if ((r = value("--data-dir", &dataDir)) != 0) {
      if (r < 0 || dataDir.isEmpty())
        return CliUsageError(QStringLiteral("compare-report: --data-dir needs a folder"));
    } else if ((r = value("--pdf", &pdf)) != 0) {
      if (r < 0 || pdf.isEmpty())
        return CliUsageError(QStringLiteral("compare-report: --pdf needs a file name"));
    } else {
      return CliUsageError(QStringLiteral("compare-report: unexpected argument '%1' (see --help)").arg(a));
    }
  }
  if (keys.isEmpty())
    return CliUsageError(QStringLiteral("compare-report: --mkey A is required (see --help)"));
  // A third --mkey is refused only after the whole argument list is read.
  if (keys.size() > 2)
    return CliUsageError(QStringLiteral("compare-report: at most two --mkey (the base and the compared measurement)"));
  if (pdf.isEmpty())
    return CliUsageError(QStringLiteral("compare-report: --pdf FILE is required (see --help)"));

  // ResolveDataFolder is handed a program name first, then --data-dir and its folder when given.
  QStringList withProgram{QStringLiteral("sova-cli")};
  if (!dataDir.isEmpty())
    withProgram << QStringLiteral("--data-dir") << dataDir;
  const QString folder = ResolveDataFolder(withProgram);
  // The working database must exist before settings are read or any connection is opened.
  const QString working = FindFileNoCase(folder, QLatin1String(DbFile::Working));
  if (!QFileInfo::exists(working))
    return CliUsageError(QStringLiteral("compare-report: no working database %1")
                             .arg(QDir::toNativeSeparators(working)));

  // Settings problems are told on standard error; the defaults then serve.
  ScriptedPrompter prompter(true);
  // The scripted prompter collects what the settings code would ask, and those questions are
  // printed below instead of shown.
  Context ctx(nullptr, &prompter);
  ctx.dataFolder = folder;
  // With a settings file it is read; without one the defaults are set and their order and factor
  // modes applied.
  if (QFileInfo::exists(ctx.settingsFilePath())) {
    ctx.ReadSettings();
  } else {
    ctx.SetDefaultSettings();
    ctx.applySettingsModes();
  }
  // Each collected question becomes one line on standard error, and the run goes on.
  for (const ScriptedPrompter::Question &q : prompter.questions())
    std::fprintf(stderr, "sova-cli: %s\n", q.text.toUtf8().constData());

  const QString connection = QStringLiteral("sova-cli-compare");
  QString err;
  // Stays 0 on success. Any error sets it to 2 through CliUsageError, whose message is already
  // printed, and it is returned only after the connection is closed.
  int status = 0;
  QJsonObject out;
  {
    QSqlDatabase db = OpenDatabaseFile(working, OpenMode::ReadOnly, connection, &err);
    if (!db.isValid()) {
      status = CliUsageError(QStringLiteral("compare-report: %1").arg(err));
    } else {
      // A measurement must exist, but its subject may be gone. The subject is then a default
      // record carrying only the measurement's customer number.
      auto load = [&](qint64 key, MeasurementRecord *m, SubjectRecord *s) {
        const std::optional<MeasurementRecord> found = FindMeasurement(db, key, &err);
        if (!found) {
          status = CliUsageError(err.isEmpty() ? QStringLiteral("compare-report: no measurement with MKEY %1").arg(key)
                                               : QStringLiteral("compare-report: %1").arg(err));
          return false;
        }
        *m = *found;
        // A measurement whose subject has gone still shows its number.
        const std::optional<SubjectRecord> subject = FindSubject(db, found->CustNo);
        *s = subject ? *subject : SubjectRecord();
        if (!subject)
          s->CustNo = found->CustNo;
        return true;
      };
      MeasurementRecord base, compared;
      SubjectRecord baseSubject, comparedSubject;
      // Short-circuit evaluation loads B only when A loaded and a second key was given.
      if (load(keys.first(), &base, &baseSubject) &&
          (keys.size() < 2 || load(keys.at(1), &compared, &comparedSubject))) {
        // Finds the first base slot whose value is not above 0; for example, a zero at slot 3
        // reports "point 3". The compared measurement is not checked.
        int zero = 0;
        for (int k = 1; k <= 24 && zero == 0; ++k)
          if (!(base.SO[size_t(k)] > 0))
            zero = k;
        if (zero != 0) {
          status = CliUsageError(
              QStringLiteral("compare-report: measurement %1 has no value at point %2; only a complete "
                             "measurement can be the base of a comparison")
                  .arg(base.MKEY)
                  .arg(zero));
        } else {
          // The context's current measurement and subject are set before Comparison is made from
          // ctx and shown. After that B is picked, and then the chart mode is set.
          ctx.CurrentMeasurement = base.toMeasurement();
          ctx.CurrentSubject = baseSubject.toSubject();
          Comparison comparison(ctx);
          comparison.FormShow();
          if (keys.size() > 1)
            comparison.Pick(compared, comparedSubject);
          comparison.setCompareChartMode(mode == u"curve" ? kCompareCurve : kCompareBars);

          QPdfWriter writer(pdf);
          SetupReportPdf(writer, kComparisonJobTitle, QPageLayout());
          QPainter painter;
          // begin fails when the PDF file cannot be opened for writing, and nothing is printed
          // then.
          if (!painter.begin(&writer)) {
            status = CliUsageError(QStringLiteral("compare-report: cannot write %1")
                                       .arg(QDir::toNativeSeparators(pdf)));
          } else {
            ::PrintComparisonReport(ctx, painter, MakeComparisonReportData(ctx, comparison),
                                    PrintArea::of(writer).dpi);
            // end finishes the PDF before the JSON summary is filled in.
            painter.end();
            out.insert(QStringLiteral("pdf"), QFileInfo(pdf).absoluteFilePath());
            out.insert(QStringLiteral("mode"), mode);
            out.insert(QStringLiteral("base"), sideJson(base.MKEY, comparison.base()));
            // Null when only one key was given, so the JSON always has a "compared" member.
            out.insert(QStringLiteral("compared"), keys.size() > 1
                                                       ? QJsonValue(sideJson(compared.MKEY, comparison.compared()))
                                                       : QJsonValue());
          }
        }
      }
    }
  }
  // Closed on every path, the failing ones included, before the status is returned.
  CloseDatabaseConnection(connection);
  if (status != 0)
    return status;
  // Compact JSON on a single line, followed by a newline.
  CliPrint(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)) + u'\n');
  return 0;
}
