/*
 * Builds the five-element chart. Six sectors come from a fixed table, and each sector's radius
 * sets one cell of the element table against the body energy. Rings are drawn at one third and two
 * thirds of the radius, and ten arrow polygons show the cycles. kSectors maps each display
 * position to a table row, a sector and a label angle. The arrows are fixed corner shapes turned
 * about the centre by turned(). The scene stays empty apart from its title unless the body energy
 * is positive and the column is 1..3.
 */
#include "analysis/FiveElementChart.h"

#include "base/Format.h"
#include "base/MeridianModel.h"

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Entry 0 is empty so that j indexes 1..6 directly. The row differs from j: the sixth sector reads
// row 3. Water's sector runs 342..414, past 360, so its label angle is 18.
const FiveElementSector kSectors[7] = {
    {"", 0, 0, 0, 0},
    {"木 - 肝经/胆经", 1, 54, 126, 90},
    {"君火 - 心脏/小肠", 2, 126, 162, 144},
    {"土 - 脾经/胃经", 4, 198, 270, 234},
    {"金 - 肺经/大肠", 5, 270, 342, 306},
    {"水 - 肾经/膀胱", 6, 342, 414, 18},
    {"相火 - 心包/三焦", 3, 162, 198, 180},
};

// Corners (p, q) in a frame turned by t degrees about the centre.
QPolygon turned(const RoundChartFrame &f, double t, const double (&pq)[7][2]) {
  // Rotates each corner (p, q) by t and adds the centre: x = cx + p·cos t − q·sin t, y = cy +
  // p·sin t + q·cos t.
  const double c = std::cos(t * kDegree), s = std::sin(t * kDegree);
  QPolygon poly;
  for (const auto &pt : pq)
    poly << QPoint(ChartRound(f.cx + c * pt[0] - s * pt[1]), ChartRound(f.cy + s * pt[0] + c * pt[1]));
  return poly;
}

} // namespace

// j is used as an index with no range check, so callers keep it within 0..6.
const FiveElementSector &FiveElementSectorOf(int j) { return kSectors[j]; }

RoundChartFrame MakeFiveElementFrame(QSize area) {
  const double W = area.width(), H = area.height();
  return MakeRoundChartFrame(ChartRound(W / 12 * 2.5) + 30, 30, ChartRound(W / 12 * 9.5) - 30, ChartRound(H - 30));
}

// A q of 0 gives 1/3, the hub ring, and q = E gives 2/3, the red dotted ring. For example, E 40
// and q 20 give 60/120 = 0.5.
double FiveElementRadius(double bodyEnergy, double q) { return (bodyEnergy + q) / (3 * bodyEnergy); }

QPolygon FiveElementInnerArrow(const RoundChartFrame &f, int n) {
  const double r3 = f.rx / 3;
  const double pq[7][2] = {{r3 - 20, -25}, {r3 - 34, -35}, {r3 - 34, -29}, {22 - r3, -29},
                           {22 - r3, -21}, {r3 - 34, -21}, {r3 - 34, -15}};
  // The five inner arrows are 72° apart. The rim arrows add 54°, the angle where the first sector
  // starts.
  return turned(f, 72.0 * (n - 1), pq);
}

QPolygon FiveElementRimArrow(const RoundChartFrame &f, int n) {
  const double r4 = 3 * f.rx / 4;
  const double pq[7][2] = {{-r4, -20}, {15 - r4, 0}, {8 - r4, 0}, {8 - r4, 10},
                           {-8 - r4, 10}, {-8 - r4, 0}, {-15 - r4, 0}};
  return turned(f, 72.0 * (n - 1) + 54, pq);
}

ChartScene MakeFiveElementChart(const AnalysisResult &r, const MeridianModel &model, int elementColumn, QSize area) {
  ChartScene sc;
  sc.title = QStringLiteral("五行分析图 - 整合");
  const double E = r.BodyEnergy;
  if (!(E > 0) || elementColumn < 1 || elementColumn > 3)
    return sc;
  const RoundChartFrame f = MakeFiveElementFrame(area);
  const std::size_t c = std::size_t(elementColumn);

  for (int j = 1; j <= 6; ++j) {
    const FiveElementSector &s = kSectors[j];
    const double q = r.ElementValue[std::size_t(s.row)][c];
    const int g = std::abs(r.ElementGrade[std::size_t(s.row)][c]);
    // A grade magnitude of 1 is mild and 2 is strong; any other magnitude takes the normal colour.
    const QColor colour = g == 1 ? model.GradeColourMild : g == 2 ? model.GradeColourStrong : model.GradeColourNormal;
    sc.pie(f.box(FiveElementRadius(E, q)), s.from, s.to, {colour, 2}, colour);
    sc.pie(f.fullBox(), s.from, s.to, {kChartLightGrey, 2}, QColor());

    const double a = s.labelAngle, cosA = std::cos(a * kDegree);
    const QString label = QString::fromUtf8(s.label);
    const int y = ChartRound(f.y(a, 1.1) - 5);
    // The first label is centred at the top. The fourth and fifth are anchored by −cos of their
    // angle so they clear the rim on the left side. The rest start at the rim point.
    if (j == 1)
      sc.text(f.cx, y, label, kChartBlue, -0.5);
    else if (j == 4 || j == 5)
      sc.text(f.cx - cosA * 1.1 * f.rx, y, label, kChartBlue, -cosA);
    else
      sc.text(f.x(a, 1.1), y, label, kChartBlue);
    sc.text(f.x(a, 0.5), ChartRound(f.y(a, 0.5)), FormatNumber("%3.1f", q), Qt::black, -0.5);
  }

  sc.ellipse(f.box(2.0 / 3), {kChartRed, 1, Qt::DotLine});
  sc.ellipse(f.fullBox(), {kChartGrey, 3});
  sc.ellipse(f.box(1.0 / 3), {kChartLightGrey, 1}, kChartHubFill);

  for (int n = 1; n <= 5; ++n)
    sc.polygon(FiveElementInnerArrow(f, n), {kChartSilver, 1}, QColor(255, 232, 232));
  for (int n = 1; n <= 5; ++n)
    sc.polygon(FiveElementRimArrow(f, n), {kChartSilver, 1}, kChartBlue);

  const ChartFont bold{8, true};
  sc.text(f.cx, f.cy - 15, QStringLiteral("Avg"), kChartRed, -0.5, bold);
  sc.text(f.cx, f.cy, FormatNumber("%3.1f", E), kChartRed, -0.5, bold);
  return sc;
}
