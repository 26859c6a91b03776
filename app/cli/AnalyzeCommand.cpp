// sova-cli analyze: the analysis of one measurement, or of a batch, as JSON.
//
//   analyze --values v1,...,v24 --sex M|F [--birth YYYY-MM-DD --date "YYYY-MM-DD hh:mm:ss" | --age YEARS]
//           [--factors builtin|ones|f1,...,f12]
//   analyze --batch FILE|- [--factors ...]      one "sex,age,v1,...,v24" a line
//
// Every input is checked before anything is written, so bad input leaves
// standard output empty.
#include "analysis/Analysis.h"
#include "analysis/AnalysisJson.h"
#include "cli/Commands.h"
#include "cli/CliParse.h"
#include "base/DayNumber.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// No subject is older; a larger age is a mistyped argument.
constexpr double kMaxAge = 150;

// Printed alone for --help.
const char kUsage[] =
    "usage: sova-cli analyze --values v1,...,v24 --sex M|F\n"
    "                        [--birth YYYY-MM-DD --date \"YYYY-MM-DD hh:mm:ss\" | --age YEARS]\n"
    "                        [--factors builtin|ones|f1,...,f12]\n"
    "       sova-cli analyze --batch FILE|- [--factors ...]\n"
    "Values in uA in slot order; without a birth date or age the age is 40.\n"
    "Batch lines: sex,age,v1,...,v24 (an empty age means no birth date).\n"
    "Prints the analysis as one JSON object a line.\n";

// Strips blanks and tabs at both ends and a carriage return at the end, so CRLF batch files parse
// like LF ones.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The text is cut after 40 bytes and marked with "...", so one long bad item cannot flood the
// message.
QString quoted(std::string_view s) {
  constexpr std::size_t kMax = 40;
  QString t = QString::fromUtf8(s.data(), qsizetype(std::min(s.size(), kMax)));
  if (s.size() > kMax)
    t += QStringLiteral("...");
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// "123.4" and the like, the form instruments and spreadsheets write: digits
// with at most one point and fewer than 2^53 as a whole number of the last
// decimal. Both that number and the power of ten are exact doubles, so one
// correctly rounded division gives the nearest double, as a full parser
// would. Anything else is left to the full parser.
bool fastDecimal(const char *p, const char *end, double *out) {
  // Only entries 0..15 can be used, because at most 15 digits are accepted.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      m = m * 10 + std::uint64_t(c - '0');
      // Fifteen digits keep m below 10^15, under 2^53, so double(m) is exact. A 16th digit,
      // leading zeros included, hands the text to from_chars. For example, "123.4" gives m = 1234
      // and decimals = 1, so the result is 1234 / 1e1 = 123.4.
      if (++digits > 15)
        return false;
      // Only digits after the point count toward the divisor.
      decimals += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Texts with no digit, such as ".", fall through to from_chars, which rejects them.
  if (digits == 0)
    return false;
  *out = double(m) / kPow10[decimals];
  return true;
}

// A plain decimal number: optional sign, digits, point, exponent. No "inf",
// "nan", hex or trailing text.
bool parseNumber(std::string_view s, double *out) {
  s = trimmed(s);
  if (s.empty())
    return false;
  const char *first = s.data();
  // from_chars does not accept a leading '+', so it is skipped here. A leading '-' reaches
  // from_chars because fastDecimal turns down any sign.
  if (*first == '+')
    ++first;
  const char *last = s.data() + s.size();
  // The first character must be able to start a number, which keeps out "inf", "nan" and similar
  // words that from_chars would parse.
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '.' || *first == '-'))
    return false;
  double v = 0;
  if (fastDecimal(first, last, &v)) {
    *out = v;
    return true;
  }
  const auto res = std::from_chars(first, last, v, std::chars_format::general);
  // ptr must reach the end, so trailing text such as "12abc" fails. Overflowing results are
  // rejected as well.
  if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
    return false;
  *out = v == 0 ? 0.0 : v; // no negative zero
  return true;
}

// Parses `count` comma-separated non-negative numbers into out[1..count].
// Returns an empty text or the problem.
template <std::size_t N>
QString parseList(std::string_view s, int count, const char *what, std::array<double, N> &out) {
  // Every item is counted, even past count, so the message states the real number. Only the first
  // count items are parsed, and a bad one among them is reported before a wrong count. For
  // example, "1,2," with count 2 gives three items and "expected 2 values, got 3".
  int n = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = s.find(',', pos);
    const std::string_view item = s.substr(pos, comma == std::string_view::npos ? s.npos : comma - pos);
    ++n;
    if (n <= count) {
      double v;
      if (!parseNumber(item, &v))
        return QStringLiteral("%1 %2 %3 is not a number").arg(QLatin1String(what)).arg(n).arg(quoted(item));
      if (v < 0)
        return QStringLiteral("%1 %2 %3 is negative").arg(QLatin1String(what)).arg(n).arg(quoted(item));
      // out[0] is never written, so out must have more than count elements.
      out[std::size_t(n)] = v;
    }
    if (comma == std::string_view::npos)
      break;
    pos = comma + 1;
  }
  if (n != count)
    return QStringLiteral("expected %1 %2s, got %3").arg(count).arg(QLatin1String(what)).arg(n);
  return QString();
}

bool parseSex(std::string_view s, bool *male) {
  s = trimmed(s);
  if (s == "M" || s == "m") {
    *male = true;
    return true;
  }
  if (s == "F" || s == "f") {
    *male = false;
    return true;
  }
  return false;
}

// One measurement to analyse. Values fill slots 1..24, and the age in years starts at the default
// analysis age.
struct Job {
  SlotArray values{};
  double age = kDefaultAnalysisAge;
  bool male = true;
};

// One batch line: "sex,age,v1,...,v24"; an empty age means no birth date.
QString parseBatchLine(std::string_view line, Job &job) {
  // The first two commas separate sex and age. A line with fewer than two commas is refused before
  // anything is parsed.
  const std::size_t c1 = line.find(',');
  const std::size_t c2 = c1 == line.npos ? line.npos : line.find(',', c1 + 1);
  if (c2 == line.npos)
    return QStringLiteral("expected sex,age,v1,...,v24");
  if (!parseSex(line.substr(0, c1), &job.male))
    return QStringLiteral("sex %1 is not M or F").arg(quoted(trimmed(line.substr(0, c1))));
  const std::string_view age = trimmed(line.substr(c1 + 1, c2 - c1 - 1));
  // An empty age field keeps the default age.
  job.age = kDefaultAnalysisAge;
  if (!age.empty()) {
    if (!parseNumber(age, &job.age))
      return QStringLiteral("age %1 is not a number").arg(quoted(age));
    if (job.age < 0)
      return QStringLiteral("age %1 is negative").arg(quoted(age));
    // Ages from 0 to 150 inclusive are accepted.
    if (job.age > kMaxAge)
      return QStringLiteral("age %1 is more than 150 years").arg(quoted(age));
  }
  // Everything after the second comma must be exactly 24 non-negative values. Zero passes here and
  // is left to CheckAnalysisInput.
  return parseList(line.substr(c2 + 1), 24, "value", job.values);
}

// Texts other than "builtin" and "ones" must be 12 comma-separated non-negative numbers.
// Whitespace around the whole text is trimmed by the caller, not here.
QString parseFactors(const QString &text, MeridianArray &factors) {
  if (text == u"builtin") {
    factors = kBuiltinMeridianFactor;
    return QString();
  }
  if (text == u"ones") {
    factors.fill(1.0);
    factors[0] = 0;
    return QString();
  }
  const QByteArray b = text.toUtf8();
  // Slot 0 is cleared because parseList fills only slots 1..12.
  factors[0] = 0;
  const QString problem =
      parseList(std::string_view(b.constData(), std::size_t(b.size())), 12, "factor", factors);
  return problem.isEmpty() ? QString() : QStringLiteral("--factors: ") + problem;
}

// Reads to the end in 64 KiB chunks. It returns false only on a read error, so an empty input
// gives true and empty data.
bool readAll(std::FILE *f, std::string &data) {
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    data.append(buf, n);
  return !std::ferror(f);
}

// JSON lines collected in memory without zero-filling: a line is several
// kilobytes and the batch writes hundreds of thousands of them.
class Block {
public:
  // Room is made for the largest text AnalysisJsonMaxSize allows plus the newline before writing
  // in place. m_used then moves to just past that newline.
  void append(const AnalysisResult &r) {
    reserve(AnalysisJsonMaxSize(r) + 1);
    char *end = WriteAnalysisJson(m_data.get() + m_used, r);
    *end++ = '\n';
    m_used = std::size_t(end - m_data.get());
  }
  std::size_t size() const { return m_used; }
  // The fill count is reset even when writing fails, and the capacity is kept, so the block is
  // ready for its next use either way.
  bool writeTo(std::FILE *f) {
    const bool ok = m_used == 0 || std::fwrite(m_data.get(), 1, m_used, f) == m_used;
    m_used = 0;
    return ok;
  }

private:
  void reserve(std::size_t more) {
    if (m_capacity - m_used >= more)
      return;
    // Growth at least doubles the capacity, with 64 KiB of slack. From empty with more = 5000, the
    // new size is max(0, 0 + 5000 + 65536) = 70536 bytes.
    const std::size_t capacity = std::max(m_capacity * 2, m_used + more + (1 << 16));
    // new char[] leaves the bytes uninitialised. Only the used part is copied over.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_used)
      std::memcpy(data.get(), m_data.get(), m_used);
    m_data = std::move(data);
    m_capacity = capacity;
  }
  std::unique_ptr<char[]> m_data;
  std::size_t m_capacity = 0, m_used = 0;
};

int runBatch(const QString &source, const MeridianArray &factors) {
  std::string data;
  if (source == u"-") {
    if (!readAll(stdin, data))
      return CliUsageError(QStringLiteral("analyze: cannot read standard input"));
  } else {
    std::FILE *f = std::fopen(QFile::encodeName(source).constData(), "rb");
    if (!f)
      return CliUsageError(QStringLiteral("analyze: cannot open '%1': %2")
                               .arg(source, QString::fromLocal8Bit(std::strerror(errno))));
    const bool ok = readAll(f, data);
    std::fclose(f);
    if (!ok)
      return CliUsageError(QStringLiteral("analyze: cannot read '%1'").arg(source));
  }

  // Check every line first: nothing is printed when one of them is bad.
  std::vector<Job> jobs;
  // Room is reserved for one job per 100 bytes of input, which is only an estimate. The vector
  // grows beyond it if needed.
  jobs.reserve(data.size() / 100 + 1);
  std::string_view rest(data);
  long long lineNo = 0;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    // Blank lines are skipped but still counted, so reported line numbers match the file.
    const std::string_view line = trimmed(rest.substr(0, nl));
    rest = nl == rest.npos ? std::string_view() : rest.substr(nl + 1);
    ++lineNo;
    if (line.empty())
      continue;
    Job job;
    const QString problem = parseBatchLine(line, job);
    if (!problem.isEmpty())
      return CliUsageError(QStringLiteral("analyze: line %1: %2").arg(lineNo).arg(problem));
    // Each line is checked together with the factors, so after this loop every job is accepted by
    // the analysis. That is why the status of ComputeAnalysisAtAge is not read in work.
    const AnalysisStatus status = CheckAnalysisInput(job.values, factors);
    if (status != AnalysisStatus::Ok)
      return CliUsageError(QStringLiteral("analyze: line %1: cannot be analysed: %2")
                               .arg(lineNo)
                               .arg(QLatin1String(AnalysisStatusMessage(status))));
    jobs.push_back(job);
  }

  // Large batches are shared out in blocks to the cores; the blocks are
  // written in input order, so the output is the same as from one thread.
  constexpr std::size_t kBlockLines = 2048;
  // For example, 5000 jobs make ceil(5000 / 2048) = 3 blocks. An empty batch makes 0 blocks.
  const std::size_t blocks = (jobs.size() + kBlockLines - 1) / kBlockLines;
  // hardware_concurrency may report 0, and the outer max keeps at least one thread. No more
  // threads are started than there are blocks.
  const std::size_t threads =
      std::max<std::size_t>(1, std::min<std::size_t>({std::thread::hardware_concurrency(), 8, blocks}));
  std::vector<Block> out(threads);
  // Each call has its own AnalysisResult and writes only into its own Block. jobs and factors are
  // only read, and are shared by all threads.
  auto work = [&](std::size_t block, Block &into) {
    AnalysisResult r;
    const std::size_t first = block * kBlockLines, last = std::min(jobs.size(), first + kBlockLines);
    for (std::size_t i = first; i < last; ++i) {
      ComputeAnalysisAtAge(jobs[i].values, jobs[i].male, jobs[i].age, factors, r);
      into.append(r);
    }
  };
  bool ok = true;
  // Each round handles up to threads blocks, block round + t going to out[t]. For example, 20
  // blocks with 8 threads run as rounds 0, 8 and 16, and the last round has 4 blocks.
  for (std::size_t round = 0; round < blocks; round += threads) {
    const std::size_t n = std::min(threads, blocks - round);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < n; ++t)
      helpers.emplace_back(work, round + t, std::ref(out[t]));
    // The calling thread does the first block of the round itself, so n blocks need only n - 1
    // extra threads.
    work(round, out[0]);
    for (std::thread &h : helpers)
      h.join();
    // Blocks are written in t order after every helper has joined. writeTo is still called on
    // every block after a failure, which empties each one for the next round.
    for (std::size_t t = 0; t < n; ++t)
      ok = out[t].writeTo(stdout) && ok;
  }
  // An empty batch prints nothing and still returns 0 once the flush succeeds.
  if (!ok || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "sova-cli: analyze: cannot write the results\n");
    return 1;
  }
  return 0;
}

} // namespace

// Options take a value either as the next argument or after '='. Each option may appear only once,
// and any argument that is not a known option is an error.
int AnalyzeCommand(const QStringList &args) {
  QString values, sex, birth, date, age, batch;
  QString factorsText = QStringLiteral("builtin");
  bool haveValues = false, haveSex = false, haveBirth = false, haveDate = false, haveAge = false,
       haveBatch = false;
  struct Option {
    const char *name;
    QString *value;
    bool *seen;
  };
  // Read only through the table below. --factors given twice is refused like any other option.
  bool haveFactors = false;
  const Option options[] = {
      {"--values", &values, &haveValues},
      {"--sex", &sex, &haveSex},
      {"--birth", &birth, &haveBirth},
      {"--date", &date, &haveDate},
      {"--age", &age, &haveAge},
      {"--batch", &batch, &haveBatch},
      {"--factors", &factorsText, &haveFactors},
  };
  for (int i = 0; i < args.size(); ++i) {
    QString name = args[i];
    if (name == u"--help" || name == u"-h") {
      CliPrint(QString::fromLatin1(kUsage));
      return 0;
    }
    QString value;
    bool inlineValue = false;
    // The argument splits at its first '='. "--age=" gives an empty value, which later fails as
    // not a number.
    if (name.startsWith(u"--") && name.contains(u'=')) {
      value = name.mid(name.indexOf(u'=') + 1);
      name = name.left(name.indexOf(u'='));
      inlineValue = true;
    }
    const Option *opt = nullptr;
    for (const Option &o : options)
      if (name == QLatin1String(o.name))
        opt = &o;
    if (!opt)
      return CliUsageError(name.startsWith(u'-')
                               ? QStringLiteral("analyze: unknown option '%1'").arg(name)
                               : QStringLiteral("analyze: unexpected argument '%1'").arg(name));
    if (*opt->seen)
      return CliUsageError(QStringLiteral("analyze: %1 given twice").arg(name));
    if (!inlineValue) {
      if (i + 1 >= args.size())
        return CliUsageError(QStringLiteral("analyze: %1 needs a value").arg(name));
      value = args[++i];
    }
    *opt->value = value;
    *opt->seen = true;
  }

  MeridianArray factors{};
  // Factors are parsed before the batch and single paths divide, so a bad --factors is refused on
  // both.
  if (const QString problem = parseFactors(factorsText.trimmed(), factors); !problem.isEmpty())
    return CliUsageError(QStringLiteral("analyze: ") + problem);

  // A batch takes sex, age and values from each line, so any single-measurement option alongside
  // it is refused.
  if (haveBatch) {
    if (haveValues || haveSex || haveBirth || haveDate || haveAge)
      return CliUsageError(QStringLiteral("analyze: --batch takes sex, age and values from its lines; "
                                          "--values, --sex, --birth, --date and --age do not go with it"));
    return runBatch(batch, factors);
  }

  if (!haveValues)
    return CliUsageError(QStringLiteral("analyze: --values v1,...,v24 is missing"));
  if (!haveSex)
    return CliUsageError(QStringLiteral("analyze: --sex M|F is missing"));
  Job job;
  const QByteArray valueBytes = values.toUtf8();
  if (const QString problem = parseList(
          std::string_view(valueBytes.constData(), std::size_t(valueBytes.size())), 24, "value", job.values);
      !problem.isEmpty())
    return CliUsageError(QStringLiteral("analyze: --values: ") + problem);
  const QByteArray sexBytes = sex.toUtf8();
  if (!parseSex(std::string_view(sexBytes.constData(), std::size_t(sexBytes.size())), &job.male))
    return CliUsageError(QStringLiteral("analyze: --sex must be M or F, not '%1'").arg(sex));

  // The age comes either from --age or from the two dates, never from both.
  if (haveAge && (haveBirth || haveDate))
    return CliUsageError(QStringLiteral("analyze: give either --age or --birth and --date, not both"));
  if (haveAge) {
    const QByteArray b = age.toUtf8();
    if (!parseNumber(std::string_view(b.constData(), std::size_t(b.size())), &job.age) || job.age < 0 ||
        job.age > kMaxAge)
      return CliUsageError(QStringLiteral("analyze: --age must be a number of years from 0 to 150, not '%1'").arg(age));
  } else {
    double birthDay = 0, measured = 0;
    if (haveBirth && !ParseIsoDate(birth, false, &birthDay))
      return CliUsageError(QStringLiteral("analyze: --birth must be YYYY-MM-DD, not '%1'").arg(birth));
    if (haveDate && !ParseIsoDate(date, true, &measured))
      return CliUsageError(
          QStringLiteral("analyze: --date must be \"YYYY-MM-DD hh:mm:ss\", not '%1'").arg(date));
    // --date without --birth is allowed, while --birth without --date is refused.
    if (haveBirth && !haveDate)
      return CliUsageError(QStringLiteral("analyze: --birth needs --date, the date of the measurement"));
    if (haveBirth && birthDay > measured)
      return CliUsageError(QStringLiteral("analyze: --birth %1 is after --date %2").arg(birth, date));
    // Without --birth, 0 is passed as the birth day. Without --date, measured stays 0 as well.
    job.age = AnalysisAge(haveBirth ? birthDay : 0, measured);
  }

  AnalysisResult r;
  const AnalysisStatus status = ComputeAnalysisAtAge(job.values, job.male, job.age, factors, r);
  if (status != AnalysisStatus::Ok)
    return CliUsageError(QStringLiteral("analyze: the measurement cannot be analysed: %1")
                             .arg(QLatin1String(AnalysisStatusMessage(status))));
  // The single result goes through a Block, so its line has the same form as a batch line.
  Block out;
  out.append(r);
  if (!out.writeTo(stdout) || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "sova-cli: analyze: cannot write the result\n");
    return 1;
  }
  return 0;
}
