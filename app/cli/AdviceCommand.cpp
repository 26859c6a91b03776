// sova-cli advice: the advice lists of one measurement and the texts each
// entry shows, as the analysis window would show them.
//
//   advice --values v1,...,v24 --sex M|F [--birth YYYY-MM-DD]
//          [--date "YYYY-MM-DD hh:mm:ss"] [--today YYYY-MM-DD]
//          [--factors builtin|ones|f1,...,f12] [--data-dir DIR]
//
// Every input is checked before a database is opened, so bad input leaves
// standard output empty.
#include "analysis/Advice.h"
#include "analysis/Analysis.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/MeridianModel.h"
#include "base/SettingsFile.h"
#include "cli/Commands.h"
#include "records/Database.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cmath>

namespace {

// Printed alone for --help, and appended to the errors for an unknown argument or a missing
// --values or --sex.
const char kUsage[] =
    "usage: sova-cli advice --values v1,...,v24 --sex M|F [--birth YYYY-MM-DD]\n"
    "                       [--date \"YYYY-MM-DD hh:mm:ss\"] [--today YYYY-MM-DD]\n"
    "                       [--factors builtin|ones|f1,...,f12] [--data-dir DIR]\n"
    "Values in uA in slot order 1..24, each above 0. Without --birth the subject\n"
    "is 40 for the analysis and born in 1899 for the programme age; --today is\n"
    "the present date of the programme age (default: today). --factors defaults\n"
    "to the data folder's settings. Prints one JSON object: the single-meridian\n"
    "and diet lists with the texts of each entry, the matching expert and\n"
    "multi-meridian programmes.\n";

// Plain decimal numbers only: no "inf", "nan" or hexadecimal.
bool parseNumber(const QString &text, double *out) {
  const QString t = text.trimmed();
  if (t.isEmpty())
    return false;
  for (QChar c : t)
    if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
      return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  // isfinite is a second guard, so that no infinite result is ever stored.
  if (!ok || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

// n comma-separated numbers into out[1..n]; the problem or an empty text.
template <std::size_t N>
QString parseNumbers(const QString &text, int n, const char *what, bool positive, std::array<double, N> &out) {
  // split keeps empty items, so an empty text gives one item and, for n = 24, "expected 24 values,
  // got 1". A trailing comma likewise gives one item too many.
  const QStringList items = text.split(u',');
  if (items.size() != n)
    return QStringLiteral("expected %1 %2s, got %3").arg(n).arg(QLatin1String(what)).arg(items.size());
  // Items are numbered from 1 in messages and stored at that same index, so out[0] is never
  // written and out needs more than n elements.
  for (int i = 1; i <= n; ++i) {
    double v = 0;
    const QString &item = items.at(i - 1);
    if (!parseNumber(item, &v))
      return QStringLiteral("%1 %2 '%3' is not a number").arg(QLatin1String(what)).arg(i).arg(item.trimmed());
    // With positive set, zero is rejected as well as negatives. The values are parsed that way,
    // while the factors allow zero.
    if (positive ? v <= 0 : v < 0)
      return QStringLiteral("%1 %2 '%3' is %4")
          .arg(QLatin1String(what))
          .arg(i)
          .arg(item.trimmed(), positive ? QStringLiteral("0 or less") : QStringLiteral("negative"));
    out[std::size_t(i)] = v;
  }
  return QString();
}

// Only the strict yyyy-MM-dd form is accepted. An impossible day such as 2023-02-30 gives an
// invalid QDate and false.
bool parseDay(const QString &text, QDate *date) {
  *date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  return date->isValid();
}

bool parseDateTime(const QString &text, QDateTime *dt) {
  const QString t = text.trimmed();
  // Formats are tried from the fullest to the shortest, and the first that yields a valid
  // QDateTime wins. A "T" between day and time is accepted, as is a time without seconds or no
  // time at all.
  for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
    *dt = QDateTime::fromString(t, QString::fromLatin1(format));
    if (dt->isValid())
      return true;
  }
  return false;
}

QString jsonString(const QString &s) {
  QString out;
  out.reserve(s.size() + 2);
  out += u'"';
  for (QChar c : s) {
    switch (c.unicode()) {
    case '"': out += QLatin1String("\\\""); break;
    case '\\': out += QLatin1String("\\\\"); break;
    case '\n': out += QLatin1String("\\n"); break;
    case '\r': out += QLatin1String("\\r"); break;
    case '\t': out += QLatin1String("\\t"); break;
    default:
      if (c.unicode() < 0x20)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  out += u'"';
  return out;
}

// The factors in force in the data folder: its settings file's FactorMode,
// the built-in factors without a settings file.
bool folderFactors(const QString &folder, MeridianArray &factors, QString *error) {
  // The settings file is looked for under the folder as given. When it is absent there is no
  // error, and the built-in factors are used.
  const QString path = SettingsFilePath(folder);
  if (!QFileInfo::exists(path)) {
    factors = kBuiltinMeridianFactor;
    return true;
  }
  Settings s;
  const SettingsReadResult r = ReadSettings(s, path);
  // A settings file that cannot be read is reported, not replaced by the built-in factors.
  if (!r.ok) {
    *error = r.error;
    return false;
  }
  MeridianModel model;
  // The order and factor modes are applied to a fresh model, and only its factor array is kept.
  ApplyOrderAndFactorModes(model, s.OrderMode, s.CustomOrder, s.FactorMode, s.CustomFactor);
  factors = model.MeridianFactor;
  return true;
}

// Each single-meridian entry carries its upper and lower differentiation texts, and each diet
// entry its diet text, both found through the topic of the entry's key. Expert programmes keep
// MKEY and name, while multi-meridian programmes are printed as bare names.
QString adviceJson(const AdviceSource &source, const AdviceLists &lists, const AnalysisResult &r) {
  QStringList single, diet, expert, multi;
  for (const AdviceEntry &e : lists.SingleMeridianList) {
    const DifferentiationTexts t = SingleMeridianTexts(e, r, source.topic(e.key));
    single << QStringLiteral("{\"text\":%1,\"key\":%2,\"upper\":%3,\"lower\":%4}")
                  .arg(jsonString(e.text))
                  .arg(e.key)
                  .arg(jsonString(t.upper), jsonString(t.lower));
  }
  for (const AdviceEntry &e : lists.DietList)
    diet << QStringLiteral("{\"text\":%1,\"key\":%2,\"diet\":%3}")
                .arg(jsonString(e.text))
                .arg(e.key)
                .arg(jsonString(DietText(e, r, source.topic(e.key))));
  for (const ProgrammeEntry &p : lists.ExpertProgrammes)
    expert << QStringLiteral("{\"MKEY\":%1,\"ProName\":%2}").arg(p.MKEY).arg(jsonString(p.ProName));
  for (const ProgrammeEntry &p : lists.MultiMeridianProgrammes)
    multi << jsonString(p.ProName);
  return QStringLiteral("{\"SingleMeridianList\":[%1],\"DietList\":[%2],\"ExpertProgrammes\":[%3],"
                        "\"MultiMeridianProgrammes\":[%4]}\n")
      .arg(single.join(u','), diet.join(u','), expert.join(u','), multi.join(u','));
}

} // namespace

// A repeated option overwrites the earlier value. The argument after an option is always taken as
// its value, even when it starts with "--". --help returns at once, before later arguments are
// examined.
int AdviceCommand(const QStringList &args) {
  QString valuesText, sexText, birthText, dateText, todayText, factorsText, dataDir;
  bool haveValues = false, haveSex = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromUtf8(kUsage));
      return 0;
    }
    QString *target = nullptr;
    if (a == u"--values")
      target = &valuesText, haveValues = true;
    else if (a == u"--sex")
      target = &sexText, haveSex = true;
    else if (a == u"--birth")
      target = &birthText;
    else if (a == u"--date")
      target = &dateText;
    else if (a == u"--today")
      target = &todayText;
    else if (a == u"--factors")
      target = &factorsText;
    else if (a == u"--data-dir")
      target = &dataDir;
    else
      return CliUsageError(QStringLiteral("advice: unexpected argument '%1'\n%2").arg(a, QString::fromUtf8(kUsage)));
    if (i + 1 >= args.size())
      return CliUsageError(QStringLiteral("advice: %1 needs a value").arg(a));
    *target = args.at(++i);
  }
  if (!haveValues || !haveSex)
    return CliUsageError(QStringLiteral("advice: --values and --sex are required\n%1").arg(QString::fromUtf8(kUsage)));

  // Zero-initialised, so index 0, which parseNumbers never fills, holds 0.
  SlotArray values{};
  QString problem = parseNumbers(valuesText, 24, "value", true, values);
  if (!problem.isEmpty())
    return CliUsageError(QStringLiteral("advice: --values: ") + problem);
  // Upper or lower case is accepted, with surrounding blanks.
  const QString sex = sexText.trimmed().toUpper();
  if (sex != u"M" && sex != u"F")
    return CliUsageError(QStringLiteral("advice: --sex '%1' is not M or F").arg(sexText));
  const bool male = sex == u"M";
  // 0 stands for no birth date, and below, 0 for measured stands for no measurement date. Both are
  // passed unchanged to ComputeAnalysis and to the advice lists.
  double birth = 0;
  if (!birthText.isEmpty()) {
    QDate d;
    if (!parseDay(birthText, &d))
      return CliUsageError(QStringLiteral("advice: --birth '%1' is not a date YYYY-MM-DD").arg(birthText));
    birth = ToDayNumber(d);
  }
  double measured = 0;
  if (!dateText.isEmpty()) {
    QDateTime dt;
    if (!parseDateTime(dateText, &dt))
      return CliUsageError(
          QStringLiteral("advice: --date '%1' is not a date \"YYYY-MM-DD hh:mm:ss\"").arg(dateText));
    measured = ToDayNumber(dt);
  }
  // today stays the current date unless --today parses. A bad --today ends the command as a usage
  // error.
  QDate today = QDate::currentDate();
  if (!todayText.isEmpty() && !parseDay(todayText, &today))
    return CliUsageError(QStringLiteral("advice: --today '%1' is not a date YYYY-MM-DD").arg(todayText));
  MeridianArray factors{};
  // An empty --factors value counts as not given, so the data folder's factors are used.
  bool factorsGiven = !factorsText.isEmpty();
  if (factorsText == u"builtin") {
    factors = kBuiltinMeridianFactor;
  } else if (factorsText == u"ones") {
    // "ones" weights slots 1..12 equally, and slot 0 stays 0, as after a parsed list.
    factors.fill(1.0);
    factors[0] = 0;
  } else if (factorsGiven) {
    problem = parseNumbers(factorsText, 12, "factor", false, factors);
    if (!problem.isEmpty())
      return CliUsageError(QStringLiteral("advice: --factors: ") + problem);
  }

  // A given --data-dir gets a trailing slash. Without it, ResolveDataFolder chooses the folder
  // from an empty argument list.
  const QString folder = dataDir.isEmpty() ? ResolveDataFolder({}) : WithTrailingSlash(dataDir);
  QString error;
  // The settings file is read only when no --factors was given. If it cannot be read, the command
  // ends with status 1 and nothing on standard output.
  if (!factorsGiven && !folderFactors(folder, factors, &error)) {
    std::fprintf(stderr, "sova-cli: advice: %s\n", error.toUtf8().constData());
    return 1;
  }
  AnalysisResult r;
  // The analysis runs before any database is opened, so a measurement it refuses is still a usage
  // error with empty output.
  const AnalysisStatus status = ComputeAnalysis(values, male, birth, measured, factors, r);
  if (status != AnalysisStatus::Ok)
    return CliUsageError(
        QStringLiteral("advice: cannot be analysed: %1").arg(QLatin1String(AnalysisStatusMessage(status))));

  const QString prefix = QStringLiteral("sova-cli-advice-");
  const struct {
    const char *file;
    const char *role;
  } files[3] = {{DbFile::Working, "working"}, {DbFile::Reference, "reference"}, {DbFile::Programme, "programme"}};
  QSqlDatabase db[3];
  for (int i = 0; i < 3; ++i) {
    // The file name is matched without regard to case, and every file opens read-only. The loop
    // returns at the first file that does not open.
    db[i] = OpenDatabaseFile(FindFileNoCase(folder, QString::fromLatin1(files[i].file)), OpenMode::ReadOnly,
                             prefix + QLatin1String(files[i].role), &error);
    if (!db[i].isValid()) {
      std::fprintf(stderr, "sova-cli: advice: %s\n", error.toUtf8().constData());
      return 1;
    }
  }
  AdviceSource source;
  // load expects the working, reference and programme databases in that order.
  const bool loaded = source.load(db[0], db[1], db[2], &error);
  int rc = 0;
  if (!loaded) {
    std::fprintf(stderr, "sova-cli: advice: %s\n", error.toUtf8().constData());
    rc = 1;
  } else {
    // The programme age is counted to the year of today, which comes from --today when given.
    CliPrint(adviceJson(source, source.lists(r, male, birth, today.year()), r));
  }
  // Every handle is dropped before the named connections are closed, so no QSqlDatabase object
  // still refers to a connection when it is removed.
  for (QSqlDatabase &d : db)
    d = QSqlDatabase();
  for (const auto &f : files)
    CloseDatabaseConnection(prefix + QLatin1String(f.role));
  return rc;
}
