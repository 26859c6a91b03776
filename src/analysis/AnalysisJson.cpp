/*
 * Serialises an AnalysisResult into one JSON object by writing straight into a buffer the caller
 * has already sized. AnalysisJsonMaxSize gives an upper bound: the fixed part plus the five index
 * texts. WriteAnalysisJson fills the buffer with small writers, each returning the new end
 * pointer. The two wrappers size a std::string or QByteArray to the bound, write, then shrink it
 * to the real end. No writer checks bounds, so the bound must cover every field WriteAnalysisJson
 * writes.
 */
#include "analysis/AnalysisJson.h"

#include "analysis/IndexGrading.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Everything but the texts: 133 numbers of at most 24 characters, 98 grades,
// the keys and the punctuation come to under 4.5 kB; the rest is room for the
// number writer, which stores whole words past the end of what it writes.
constexpr std::size_t kFixedMax = 8192;

// Copies a string literal without its terminating NUL, so lit(out, "null") advances by four bytes.
template <std::size_t N> inline char *lit(char *out, const char (&s)[N]) {
  std::memcpy(out, s, N - 1);
  return out + N - 1;
}

inline char *num(char *out, double v) {
  if (!std::isfinite(v)) // never produced by a computed result; JSON has no NaN
    return lit(out, "null");
  // Without a precision to_chars writes the shortest text that reads back to the same double, so
  // 0.1 comes out as "0.1".
  return std::to_chars(out, out + 32, v).ptr; // 24 characters at most
}

// A sign and a single digit take the fast path, so -3 becomes '-' then '3'; larger magnitudes fall
// back to to_chars.
inline char *grade(char *out, int g) {
  if (g < 0) {
    *out++ = '-';
    g = -g;
  }
  if (g < 10) {
    *out++ = char('0' + g);
    return out;
  }
  return std::to_chars(out, out + 16, g).ptr;
}

template <std::size_t N> char *numbers(char *out, const std::array<double, N> &a) {
  *out++ = '[';
  // Element 0 is unused: an array of size 25 writes its entries 1..24, with a comma before each
  // but the first.
  for (std::size_t i = 1; i < N; ++i) {
    if (i > 1)
      *out++ = ',';
    out = num(out, a[i]);
  }
  *out++ = ']';
  return out;
}

template <std::size_t N> char *grades(char *out, const std::array<int, N> &a) {
  *out++ = '[';
  for (std::size_t i = 1; i < N; ++i) {
    if (i > 1)
      *out++ = ',';
    out = grade(out, a[i]);
  }
  *out++ = ']';
  return out;
}

template <typename Table, typename Cell> char *table(char *out, const Table &t, Cell cell) {
  *out++ = '[';
  // Rows 1..7 and columns 1..3 of the element table, with row 0 and column 0 skipped; `cell` is
  // num or grade.
  for (int r = 1; r <= 7; ++r) {
    if (r > 1)
      *out++ = ',';
    *out++ = '[';
    for (int c = 1; c <= 3; ++c) {
      if (c > 1)
        *out++ = ',';
      out = cell(out, t[r][c]);
    }
    *out++ = ']';
  }
  *out++ = ']';
  return out;
}

char *escaped(char *out, const char *s, std::size_t n) {
  static const char hex[] = "0123456789abcdef";
  *out++ = '"';
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = char(c);
    } else if (c < 0x20) {
      out = lit(out, "\\u00");
      *out++ = hex[c >> 4];
      *out++ = hex[c & 15];
    } else {
      *out++ = char(c);
    }
  }
  *out++ = '"';
  return out;
}

// The table sentence when the text is the one the grade picked (the usual
// case, no conversion); otherwise the text itself.
char *text(char *out, const AnalysisResult &r, int i) {
  const QString &t = r.IndexText[i];
  const int g = r.IndexGrade[i];
  // The match is by data pointer, so a text that equals the sentence but is stored apart takes the
  // conversion path below.
  if (const char *utf8 = IndexSentenceUtf8(i, g); utf8 && t.constData() == IndexSentence(i, g).constData()) {
    // The sentences hold nothing that needs escaping.
    const std::size_t n = std::strlen(utf8);
    *out++ = '"';
    std::memcpy(out, utf8, n);
    out += n;
    *out++ = '"';
    return out;
  }
  const QByteArray b = t.toUtf8();
  return escaped(out, b.constData(), std::size_t(b.size()));
}

} // namespace

// For each text, a UTF-16 unit gives at most 3 UTF-8 bytes, each escaped to at most 6, plus two
// quotes; a 10-unit text reserves 182 bytes.
std::size_t AnalysisJsonMaxSize(const AnalysisResult &r) {
  std::size_t n = kFixedMax;
  for (int i = 1; i <= 5; ++i)
    n += std::size_t(r.IndexText[i].size()) * 3 * 6 + 2; // UTF-8, every byte escaped
  return n;
}

char *WriteAnalysisJson(char *o, const AnalysisResult &r) {
  o = lit(o, "{\"BodyEnergy\":");
  o = num(o, r.BodyEnergy);
  o = r.LowEnergy ? lit(o, ",\"LowEnergy\":true") : lit(o, ",\"LowEnergy\":false");
  o = lit(o, ",\"CorrectedValue\":");
  o = numbers(o, r.CorrectedValue);
  o = lit(o, ",\"Deviation\":");
  o = numbers(o, r.Deviation);
  o = lit(o, ",\"ThresholdUnit\":");
  o = num(o, r.ThresholdUnit);
  o = lit(o, ",\"StrongExcess\":");
  o = num(o, r.StrongExcess);
  o = lit(o, ",\"Excess\":");
  o = num(o, r.Excess);
  o = lit(o, ",\"Deficiency\":");
  o = num(o, r.Deficiency);
  o = lit(o, ",\"StrongDeficiency\":");
  o = num(o, r.StrongDeficiency);
  o = lit(o, ",\"SideDifference\":");
  o = num(o, r.SideDifference);
  o = lit(o, ",\"StrongSideDifference\":");
  o = num(o, r.StrongSideDifference);
  o = lit(o, ",\"GroupMean\":");
  o = numbers(o, r.GroupMean);
  o = lit(o, ",\"YinMean\":");
  o = num(o, r.YinMean);
  o = lit(o, ",\"YangMean\":");
  o = num(o, r.YangMean);
  o = lit(o, ",\"UpperMean\":");
  o = num(o, r.UpperMean);
  o = lit(o, ",\"LowerMean\":");
  o = num(o, r.LowerMean);
  o = lit(o, ",\"LeftMean\":");
  o = num(o, r.LeftMean);
  o = lit(o, ",\"RightMean\":");
  o = num(o, r.RightMean);
  o = lit(o, ",\"MinGroupMean\":");
  o = num(o, r.MinGroupMean);
  o = lit(o, ",\"MaxGroupMean\":");
  o = num(o, r.MaxGroupMean);
  o = lit(o, ",\"PairMean\":");
  o = numbers(o, r.PairMean);
  o = lit(o, ",\"ElementValue\":");
  o = table(o, r.ElementValue, num);
  o = lit(o, ",\"PointGrade\":");
  o = grades(o, r.PointGrade);
  o = lit(o, ",\"MeridianGrade\":");
  o = grades(o, r.MeridianGrade);
  o = lit(o, ",\"SideGrade\":");
  o = grades(o, r.SideGrade);
  o = lit(o, ",\"PairGrade\":");
  o = grades(o, r.PairGrade);
  o = lit(o, ",\"PairDiffGrade\":");
  o = grades(o, r.PairDiffGrade);
  o = lit(o, ",\"ElementGrade\":");
  o = table(o, r.ElementGrade, grade);
  o = lit(o, ",\"IndexGrade\":");
  o = grades(o, r.IndexGrade);
  o = lit(o, ",\"IndexText\":[");
  for (int i = 1; i <= 5; ++i) {
    if (i > 1)
      *o++ = ',';
    o = text(o, r, i);
  }
  o = lit(o, "],\"OverallBalance\":");
  o = num(o, r.OverallBalance);
  o = lit(o, ",\"PointBalance\":");
  o = numbers(o, r.PointBalance);
  o = lit(o, ",\"MeridianBalance\":");
  o = num(o, r.MeridianBalance);
  o = lit(o, ",\"LeftBalanceMean\":");
  o = num(o, r.LeftBalanceMean);
  o = lit(o, ",\"RightBalanceMean\":");
  o = num(o, r.RightBalanceMean);
  *o++ = '}';
  return o;
}

void AppendAnalysisJson(std::string &out, const AnalysisResult &r) {
  const std::size_t old = out.size();
  // The string grows to the bound before writing, and the data pointer is taken only after the
  // resize because growing may move the storage. The last resize cuts the unused tail.
  out.resize(old + AnalysisJsonMaxSize(r));
  char *end = WriteAnalysisJson(out.data() + old, r);
  out.resize(std::size_t(end - out.data()));
}

QByteArray AnalysisResultToJson(const AnalysisResult &r) {
  // Qt::Uninitialized skips filling bytes that are either overwritten or dropped by truncate.
  QByteArray b(qsizetype(AnalysisJsonMaxSize(r)), Qt::Uninitialized);
  char *end = WriteAnalysisJson(b.data(), r);
  b.truncate(end - b.constData());
  return b;
}
