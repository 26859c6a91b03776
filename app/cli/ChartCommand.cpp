// sova-cli chart: one analysis chart as a PNG, painted as the analysis
// window paints it at that size.
//
//   chart --kind bar|slope|balance|eci|elements
//         (--values v1,...,v24 --sex M|F [--birth YYYY-MM-DD] [--date "YYYY-MM-DD hh:mm:ss"] | --mkey N)
//         [--factors builtin|ones|f1,...,f12] [--order 0|1|m1,...,m12]
//         [--size WIDTHxHEIGHT] [--data-dir DIR] --png FILE
//
// Every input is checked before anything is written; bad input exits 2 with
// standard output empty.
#include "analysis/Analysis.h"
#include "analysis/ChartSelection.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/MeridianModel.h"
#include "base/SettingsFile.h"
#include "cli/Commands.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// Printed unchanged for --help or -h. The default size it names must match the QSize that
// ChartCommand starts from.
const char kUsage[] =
    "usage: sova-cli chart --kind bar|slope|balance|eci|elements\n"
    "                      (--values v1,...,v24 --sex M|F [--birth YYYY-MM-DD]\n"
    "                       [--date \"YYYY-MM-DD hh:mm:ss\"] | --mkey N)\n"
    "                      [--factors builtin|ones|f1,...,f12] [--order 0|1|m1,...,m12]\n"
    "                      [--size WIDTHxHEIGHT] [--data-dir DIR] --png FILE\n"
    "Paints one chart of the analysis window as a PNG (default size 965x554, the\n"
    "window's paint area). Values in uA in slot order 1..24, uncorrected; --mkey\n"
    "takes a stored measurement and its subject from the data folder's working\n"
    "database. --factors and --order default to the data folder's settings (the\n"
    "built-in factors and table order without a settings file). Prints a JSON\n"
    "object naming the file written.\n";

// Plain decimal numbers only: no "inf", "nan" or hexadecimal.
bool parseNumber(const QString &text, double *out) {
  // Accepts texts such as "12", "+12.", ".5" and "1e3". Rejects "inf", "nan", "0x1A", an empty
  // text and any inner space.
  static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  // Trimming lets list items carry spaces around their commas, so "1, 2" reads as two numbers.
  const QString t = text.trimmed();
  if (!plain.match(t).hasMatch())
    return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  // A text like "1e400" matches the pattern but overflows to infinity, so it is refused here. A
  // "-0" that gets through is then stored as plain 0.0.
  if (!ok || !std::isfinite(v))
    return false;
  *out = v == 0 ? 0.0 : v;
  return true;
}

// n comma-separated numbers of at least 0 into out[1..n]; the problem or an empty text.
template <std::size_t N>
QString parseNumbers(const QString &text, int n, const char *what, std::array<double, N> &out) {
  // An empty text splits into one empty item, and a trailing comma adds an empty last item. Either
  // way the count check or the number check then fails.
  const QStringList items = text.split(u',');
  if (items.size() != n)
    return QStringLiteral("expected %1 %2s, got %3").arg(n).arg(QLatin1String(what)).arg(items.size());
  // Items go into 1-based slots, so out must have room for index n, and index 0 is never touched.
  // Items before a bad one are already stored when the error returns.
  for (int i = 1; i <= n; ++i) {
    const QString &item = items.at(i - 1);
    double v = 0;
    if (!parseNumber(item, &v))
      return QStringLiteral("%1 %2 '%3' is not a number").arg(QLatin1String(what)).arg(i).arg(item.trimmed());
    // Zero passes and only values below 0 are refused. A zero measurement value is therefore left
    // for the analysis to judge.
    if (v < 0)
      return QStringLiteral("%1 %2 '%3' is negative").arg(QLatin1String(what)).arg(i).arg(item.trimmed());
    out[std::size_t(i)] = v;
  }
  return QString();
}

// Each field stays a null string when its option is absent, and is a non-null string (perhaps
// empty) when given. Every later isNull() test therefore means "not given".
struct Options {
  QString kind, values, sex, birth, date, mkey, factors, order, size, dataDir, png;
};

// Returns the first problem as text, or an empty text. Options before a --help are still checked,
// so a bad one there is reported instead of the help.
QString parseOptions(const QStringList &args, Options &o, bool *help) {
  struct Named {
    const char *name;
    QString *value;
  };
  const Named named[] = {{"--kind", &o.kind},       {"--values", &o.values}, {"--sex", &o.sex},
                         {"--birth", &o.birth},     {"--date", &o.date},     {"--mkey", &o.mkey},
                         {"--factors", &o.factors}, {"--order", &o.order},   {"--size", &o.size},
                         {"--data-dir", &o.dataDir}, {"--png", &o.png}};
  // Holds the names already used. "--png a" followed by "--png=b" counts as twice, because the
  // name is compared after the '=' part is cut off.
  QStringList seen;
  for (int i = 0; i < args.size(); ++i) {
    QString name = args.at(i), value;
    if (name == u"--help" || name == u"-h") {
      *help = true;
      return QString();
    }
    bool inlineValue = false;
    // Splits at the first '=', so "--png=a=b.png" gives the file name "a=b.png".
    if (name.startsWith(u"--") && name.contains(u'=')) {
      value = name.mid(name.indexOf(u'=') + 1);
      name = name.left(name.indexOf(u'='));
      inlineValue = true;
    }
    // Only exact full names match, so abbreviations and short forms fall through as unknown.
    const Named *opt = nullptr;
    for (const Named &n : named)
      if (name == QLatin1String(n.name))
        opt = &n;
    // A leading dash makes it an unknown option; anything else is a stray positional argument.
    if (!opt)
      return name.startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(name)
                                   : QStringLiteral("unexpected argument '%1'").arg(name);
    if (seen.contains(name))
      return QStringLiteral("%1 given twice").arg(name);
    seen << name;
    // A separate value is simply the next argument, so "--png --kind" takes "--kind" as the file
    // name. After this, the value is stored as a non-null string even when empty.
    if (!inlineValue) {
      if (i + 1 >= args.size())
        return QStringLiteral("%1 needs a value").arg(name);
      // The ++i consumes the value, so the loop does not treat it as an option name.
      value = args.at(++i);
    }
    *opt->value = value.isNull() ? QStringLiteral("") : value;
  }
  return QString();
}

// "YYYY-MM-DD", with " hh:mm[:ss]" when withTime.
bool parseDate(const QString &text, bool withTime, double *dayNumber) {
  const QString t = text.trimmed();
  // The first ten characters must form a real calendar date. For example "2020-03-01 08:30" gives
  // 2020-03-01 here and 08:30:00 below.
  const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid())
    return false;
  // Midnight is the time when none follows, so a birth date becomes the day number of its 00:00.
  QTime time(0, 0);
  // Anything past the date must be a time, and only when withTime is true. For --birth, a trailing
  // time or any other text is refused.
  if (t.size() > 10) {
    if (!withTime || (t[10] != u' ' && t[10] != u'T'))
      return false;
    const QString rest = t.mid(11).trimmed();
    // The form with seconds is tried first, then "hh:mm". A time with nothing but spaces after the
    // separator fails both.
    time = QTime::fromString(rest, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
      time = QTime::fromString(rest, QStringLiteral("hh:mm"));
    if (!time.isValid())
      return false;
  }
  *dayNumber = ToDayNumber(QDateTime(date, time));
  return true;
}

// The order and factors in force: the options where given, else the data
// folder's settings, else table order and the built-in factors.
QString deriveModel(const Options &o, const QString &folder, MeridianModel &model) {
  // Starts from table order, the built-in factors, the identity order 1..12 and factors of 1. The
  // custom arrays are thus filled even when no file or option sets them.
  Settings s;
  s.OrderMode = 0;
  s.FactorMode = 0;
  for (int i = 1; i <= 12; ++i) {
    s.CustomOrder[std::size_t(i)] = i;
    s.CustomFactor[std::size_t(i)] = 1.0;
  }
  const QString settingsPath = SettingsFilePath(folder);
  // The settings file is read only when --factors or --order is missing. With both given, the file
  // is ignored even if it is broken. A file that exists but fails to read stops the command with
  // its error.
  if ((o.factors.isNull() || o.order.isNull()) && QFileInfo::exists(settingsPath)) {
    const SettingsReadResult read = ReadSettings(s, settingsPath);
    if (!read.ok)
      return read.error;
  }
  // An explicit --factors overrides whatever factor mode the file gave: "builtin" is 0, "ones" is
  // 1, and a list of twelve numbers is 2.
  if (!o.factors.isNull()) {
    const QString f = o.factors.trimmed();
    if (f == u"builtin") {
      s.FactorMode = 0;
    } else if (f == u"ones") {
      s.FactorMode = 1;
    } else {
      s.FactorMode = 2;
      // Each of the twelve factors must be a plain number of at least 0. They fill CustomFactor
      // slots 1..12.
      const QString problem = parseNumbers(f, 12, "factor", s.CustomFactor);
      if (!problem.isEmpty())
        return QStringLiteral("--factors: ") + problem;
    }
  }
  if (!o.order.isNull()) {
    const QString t = o.order.trimmed();
    // "0" and "1" choose an order mode directly; any other text must list all twelve meridians.
    if (t == u"0" || t == u"1") {
      s.OrderMode = t.toInt();
    } else {
      const QStringList items = t.split(u',');
      if (items.size() != 12)
        return QStringLiteral("--order must be 0, 1 or twelve meridian numbers, not '%1'").arg(o.order);
      // Indexed by meridian number 1..12 to catch repeats. For example "2,1,3,4,...,12" passes,
      // while "1,1,3,..." fails at the second 1.
      std::array<bool, 13> used{};
      for (int i = 1; i <= 12; ++i) {
        bool ok = false;
        // Whole numbers only, so "3.0" or "x" fails, as does anything outside 1..12.
        const int m = items.at(i - 1).trimmed().toInt(&ok);
        if (!ok || m < 1 || m > 12 || used[std::size_t(m)])
          return QStringLiteral("--order: '%1' is not a permutation of the meridians 1 to 12").arg(o.order);
        used[std::size_t(m)] = true;
        s.CustomOrder[std::size_t(i)] = m;
      }
      s.OrderMode = 2;
    }
  }
  // Reached only when every check passed, so on any error the model is left as the caller made it.
  ApplyOrderAndFactorModes(model, s.OrderMode, s.CustomOrder, s.FactorMode, s.CustomFactor);
  return QString();
}

// The inputs the analysis needs without a subject record. Birth and date are day numbers, and both
// stay 0 when not given.
struct Subjectless {
  SlotArray values{};
  bool male = true;
  double birth = 0, date = 0;
};

// Parses the key and opens the working database read-only under a fixed connection name. It loads
// the measurement and its subject. m is filled only when all of them check out; the result is the
// problem text or an empty text.
QString readStored(const QString &folder, const QString &mkeyText, Subjectless &m) {
  bool ok = false;
  // "0", "-3" and "abc" are all refused before the database is opened.
  const qint64 mkey = mkeyText.trimmed().toLongLong(&ok);
  if (!ok || mkey <= 0)
    return QStringLiteral("--mkey must be a measurement key above 0, not '%1'").arg(mkeyText);
  const QString path = FindFileNoCase(folder, QLatin1String(DbFile::Working));
  if (!QFileInfo::exists(path))
    return QStringLiteral("the working database %1 does not exist").arg(path);
  const QString connection = QStringLiteral("sova-cli-chart");
  QString problem;
  {
    QString error;
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadOnly, connection, &error);
    if (!db.isValid() || !db.isOpen()) {
      problem = error;
    } else if (const std::optional<MeasurementRecord> rec = FindMeasurement(db, mkey, &error); !rec) {
      problem = error.isEmpty() ? QStringLiteral("no measurement has the key %1").arg(mkey) : error;
    } else {
      // Every one of the 24 values must be above 0, and the !(x > 0) form also catches NaN. The
      // loop does not stop early, so with slots 5 and 9 at zero the message names slot 9.
      for (int k = 1; k <= 24; ++k)
        if (!(rec->SO[std::size_t(k)] > 0))
          problem = QStringLiteral("measurement %1 is unfinished (value %2 is %3)")
                        .arg(mkey)
                        .arg(k)
                        .arg(rec->SO[std::size_t(k)]);
      if (problem.isEmpty()) {
        // Unlike compare-report, a measurement whose subject is gone is refused here, since sex
        // and birth come from the subject.
        const std::optional<SubjectRecord> subject = FindSubject(db, rec->CustNo, &error);
        if (!subject) {
          problem = QStringLiteral("measurement %1 belongs to no stored subject ('%2')").arg(mkey).arg(rec->CustNo);
        } else {
          // m is written only on this path, so on any problem it keeps its defaults.
          m.values = rec->SO;
          m.male = subject->Sex;
          m.birth = subject->DBirth;
          m.date = rec->SoDate;
        }
      }
    }
  }
  // Runs on every path out of the scope above, the failing ones included.
  CloseDatabaseConnection(connection);
  return problem;
}

} // namespace

// Checks all input in a fixed order: options, kind, file, size, value source, inline values,
// settings model, stored record, analysis. Each failure returns exit status 2 before an image
// exists. Only then are the chart built, painted, written and summed up as JSON.
int ChartCommand(const QStringList &args) {
  Options o;
  bool help = false;
  // Parsing runs before help is looked at, so "chart --bogus --help" reports the bogus option.
  if (const QString problem = parseOptions(args, o, &help); !problem.isEmpty())
    return CliUsageError(QStringLiteral("chart: ") + problem);
  if (help) {
    CliPrint(QString::fromLatin1(kUsage));
    return 0;
  }
  if (o.kind.isNull())
    return CliUsageError(QStringLiteral("chart: --kind bar|slope|balance|eci|elements is missing"));
  // An unknown name gives ChartKind::None, which is refused just below.
  const ChartKind kind = ChartKindFromName(o.kind.trimmed());
  if (kind == ChartKind::None)
    return CliUsageError(
        QStringLiteral("chart: --kind must be bar, slope, balance, eci or elements, not '%1'").arg(o.kind));
  // isEmpty rather than isNull, so "--png=" with no name also counts as missing.
  if (o.png.isEmpty())
    return CliUsageError(QStringLiteral("chart: --png FILE is missing"));

  QSize size(965, 554);
  if (!o.size.isNull()) {
    // One to five digits each side, with x or X between them and no inner spaces. For example
    // "800x600" passes and "800 x 600" fails.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(o.size.trimmed());
    if (!match.hasMatch())
      return CliUsageError(QStringLiteral("chart: --size must be WIDTHxHEIGHT, not '%1'").arg(o.size));
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    // For example "99999x200" passes the pattern but fails here, and "100x100" is below the
    // 200x150 floor.
    if (size.width() < 200 || size.height() < 150 || size.width() > 10000 || size.height() > 10000)
      return CliUsageError(QStringLiteral("chart: --size %1 is outside 200x150 to 10000x10000").arg(o.size));
  }

  // --mkey alone selects the stored path. Giving any inline option with it is refused, even one
  // given empty.
  const bool stored = !o.mkey.isNull();
  if (stored && (!o.values.isNull() || !o.sex.isNull() || !o.birth.isNull() || !o.date.isNull()))
    return CliUsageError(QStringLiteral("chart: --mkey takes values, sex and dates from the database; "
                                        "--values, --sex, --birth and --date do not go with it"));
  Subjectless m;
  if (!stored) {
    if (o.values.isNull())
      return CliUsageError(QStringLiteral("chart: give --values v1,...,v24 and --sex, or --mkey N"));
    if (o.sex.isNull())
      return CliUsageError(QStringLiteral("chart: --sex M|F is missing"));
    // Exactly 24 numbers of at least 0; zeros pass here.
    if (const QString problem = parseNumbers(o.values, 24, "value", m.values); !problem.isEmpty())
      return CliUsageError(QStringLiteral("chart: --values: ") + problem);
    // Case does not matter, so "m" and "f" are accepted.
    const QString sex = o.sex.trimmed().toUpper();
    if (sex != u"M" && sex != u"F")
      return CliUsageError(QStringLiteral("chart: --sex must be M or F, not '%1'").arg(o.sex));
    m.male = sex == u"M";
    if (!o.birth.isNull() && !parseDate(o.birth, false, &m.birth))
      return CliUsageError(QStringLiteral("chart: --birth must be YYYY-MM-DD, not '%1'").arg(o.birth));
    if (!o.date.isNull() && !parseDate(o.date, true, &m.date))
      return CliUsageError(QStringLiteral("chart: --date must be \"YYYY-MM-DD hh:mm:ss\", not '%1'").arg(o.date));
    // Compared only when both are given, since a missing one stays 0.
    if (!o.birth.isNull() && !o.date.isNull() && m.birth > m.date)
      return CliUsageError(QStringLiteral("chart: --birth %1 is after --date %2").arg(o.birth, o.date));
  }

  // ResolveDataFolder gets only --data-dir and its value, or an empty list when the option is
  // absent.
  const QString folder = ResolveDataFolder(o.dataDir.isNull() ? QStringList()
                                                              : QStringList{QStringLiteral("--data-dir"), o.dataDir});
  MeridianModel model;
  // The model is settled before the database is opened, so a bad --factors or --order is reported
  // without touching any record.
  if (const QString problem = deriveModel(o, folder, model); !problem.isEmpty())
    return CliUsageError(QStringLiteral("chart: ") + problem);
  if (stored)
    if (const QString problem = readStored(folder, o.mkey, m); !problem.isEmpty())
      return CliUsageError(QStringLiteral("chart: ") + problem);

  AnalysisResult r;
  // Any status other than Ok ends with exit 2 and the status's own message, so no chart is painted
  // from an unanalysable measurement.
  const AnalysisStatus status = ComputeAnalysis(m.values, m.male, m.birth, m.date, model.MeridianFactor, r);
  if (status != AnalysisStatus::Ok)
    return CliUsageError(QStringLiteral("chart: the measurement cannot be analysed: %1")
                             .arg(QLatin1String(AnalysisStatusMessage(status))));

  ChartData data{r, model, m.male, 1, QImage()};
  QString backgroundProblem;
  // Only the balance chart loads a background. A failed load is not fatal: the chart is drawn
  // without it and the problem is reported after the JSON.
  if (kind == ChartKind::EnergyBalance)
    data.background = LoadBalanceBackground(folder, &backgroundProblem);
  const ChartScene scene = MakeChart(kind, data, size);

  // RGB32 has no alpha, so the white fill is the visible background wherever the scene paints
  // nothing.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QGuiApplication::font();
    // The application's font at 8 points. This is why the command is marked as one that paints in
    // the command table.
    font.setPointSizeF(8);
    painter.setFont(font);
    PaintChartScene(painter, scene);
  }
  // The "png" format is forced whatever extension the file name has.
  QImageWriter writer(o.png, "png");
  if (!writer.write(image))
    return CliUsageError(QStringLiteral("chart: cannot write '%1': %2").arg(o.png, writer.errorString()));

  // The JSON is built by hand. In the file path, each backslash and double quote gets a backslash
  // before it.
  QString json = QStringLiteral("{\"file\":\"%1\",\"kind\":\"%2\",\"title\":\"%3\",\"width\":%4,\"height\":%5")
                     .arg(QFileInfo(o.png).absoluteFilePath().replace(u'\\', QLatin1String("\\\\")).replace(
                              u'"', QLatin1String("\\\"")))
                     .arg(o.kind.trimmed(), scene.title)
                     .arg(size.width())
                     .arg(size.height());
  // Present only for the balance chart: true when the background loaded.
  if (kind == ChartKind::EnergyBalance)
    json += QStringLiteral(",\"background\":%1").arg(backgroundProblem.isEmpty() ? "true" : "false");
  CliPrint(json + QStringLiteral("}\n"));
  // The warning goes to standard error after the JSON, and the exit status stays 0.
  if (!backgroundProblem.isEmpty())
    std::fprintf(stderr, "sova-cli: chart: %s; drawn without it\n", backgroundProblem.toUtf8().constData());
  return 0;
}
