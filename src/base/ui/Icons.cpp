/*
 * Draws every icon of the program in code with QPainter, so no picture files are needed. Tool
 * icons are drawn on a 64-unit grid: ToolPixmap scales the painter to the requested pixel size,
 * fills a gradient tile in the glyph's colour (tileColour, drawTile) and then draws the white
 * pictogram (drawGlyph). ToolIcon bundles five such sizes, and the main and measurement tool bars
 * pick glyphs by button number. The tray, sound, picture-style and sex icons and the mode picture
 * are drawn directly in pixels, not on the grid. Two helpers build a window's tool-bar strip and
 * its flat buttons.
 */
#include "base/ui/Icons.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QToolButton>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every pictogram is drawn on a 64 x 64 grid and scaled to the tile.
constexpr qreal kGrid = 64;

// Each glyph's tile fill. Several glyphs share a colour: Analyse, Book and ChartBars all use (40,
// 110, 180). The switch has no default, so only a value outside the named cases reaches the grey
// fallback.
QColor tileColour(ToolGlyph g) {
  switch (g) {
  case ToolGlyph::Measure: return QColor(32, 140, 90);
  case ToolGlyph::Stop: return QColor(196, 48, 48);
  case ToolGlyph::Analyse: return QColor(40, 110, 180);
  case ToolGlyph::Save: return QColor(50, 120, 160);
  case ToolGlyph::Load: return QColor(90, 80, 170);
  case ToolGlyph::Clear: return QColor(200, 120, 40);
  case ToolGlyph::Keyboard: return QColor(90, 110, 120);
  case ToolGlyph::Compare: return QColor(130, 70, 160);
  case ToolGlyph::Exit: return QColor(180, 50, 50);
  case ToolGlyph::Print: return QColor(70, 90, 110);
  case ToolGlyph::Add: return QColor(40, 150, 80);
  case ToolGlyph::Edit: return QColor(60, 120, 170);
  case ToolGlyph::Delete: return QColor(190, 60, 50);
  case ToolGlyph::Search: return QColor(60, 130, 150);
  case ToolGlyph::Import: return QColor(40, 140, 120);
  case ToolGlyph::Export: return QColor(150, 110, 40);
  case ToolGlyph::Calibrate: return QColor(190, 120, 30);
  case ToolGlyph::Settings: return QColor(100, 100, 120);
  case ToolGlyph::Book: return QColor(40, 110, 180);
  case ToolGlyph::Records: return QColor(90, 80, 170);
  case ToolGlyph::Files: return QColor(60, 130, 150);
  case ToolGlyph::Function: return QColor(110, 110, 120);
  case ToolGlyph::ChartBalance: return QColor(200, 120, 40);
  case ToolGlyph::ChartComposition: return QColor(40, 140, 120);
  case ToolGlyph::ChartBars: return QColor(40, 110, 180);
  case ToolGlyph::ChartSlope: return QColor(60, 130, 150);
  case ToolGlyph::ChartElements: return QColor(130, 70, 160);
  }
  return Qt::gray;
}

// Draws in grid units, so the caller must already have scaled the painter. The tile is inset by 2
// so that the 2-unit border, which straddles the edge, stays within 1..63 of the 64-unit grid and
// is not clipped at any size.
void drawTile(QPainter &p, const QColor &fill) {
  QLinearGradient g(0, 0, 0, kGrid);
  g.setColorAt(0, fill.lighter(135));
  g.setColorAt(1, fill.darker(115));
  p.setBrush(g);
  p.setPen(QPen(fill.darker(160), 2));
  p.drawRoundedRect(QRectF(2, 2, kGrid - 4, kGrid - 4), 12, 12);
  // A soft gloss on the upper half.
  QLinearGradient gloss(0, 2, 0, 30);
  // The gloss fades from 70 alpha to clear between y 2 and 30, so it covers only the upper half of
  // the tile (4..32).
  gloss.setColorAt(0, QColor(255, 255, 255, 70));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  p.drawRoundedRect(QRectF(4, 4, kGrid - 8, 28), 10, 10);
}

// Widths are in grid units and scale with the tile. The default 4 units becomes 1 pixel on a
// 16-pixel tile and 4 pixels on a 64-pixel tile.
QPen ink(qreal w = 4) { return QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// l runs from the tip back to the tail, so its angle points back along the shaft. The two barbs
// are 9-unit polar lines at ±35° from that angle, moved to start at the tip. For (36,40)→(54,40),
// l's angle is 180°, so the barbs go to 145° and 215°, one above and one below the shaft, each
// reaching about 7.4 units back.
void arrow(QPainter &p, QPointF from, QPointF to) {
  p.setPen(ink(4));
  p.drawLine(from, to);
  const QLineF l(to, from);
  const QLineF a = QLineF::fromPolar(9, l.angle() + 35).translated(to);
  const QLineF b = QLineF::fromPolar(9, l.angle() - 35).translated(to);
  p.drawLine(to, a.p2());
  p.drawLine(to, b.p2());
}

// A database drum. h is 22% of the height. For the Load drum (height 38), h is 8.36, so the top
// ellipse spans y 12..28.72. The sides start at the ellipse's middle. arcTo from 180° sweeping
// 180° draws only the front (lower) half of the bottom ellipse, which closes the drum.
void cylinder(QPainter &p, QRectF r) {
  p.setPen(ink(3.5));
  p.setBrush(Qt::NoBrush);
  const qreal h = r.height() * 0.22;
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), h * 2));
  QPainterPath side;
  side.moveTo(r.left(), r.top() + h);
  side.lineTo(r.left(), r.bottom() - h);
  side.arcTo(QRectF(r.left(), r.bottom() - 2 * h, r.width(), 2 * h), 180, 180);
  side.lineTo(r.right(), r.top() + h);
  p.drawPath(side);
}

// Each glyph starts with no brush and the 4-unit ink. Every case that rotates or translates does
// so between save and restore, so the next drawing is back on the plain grid. number is read only
// by Function.
void drawGlyph(QPainter &p, ToolGlyph g, int number) {
  p.setBrush(Qt::NoBrush);
  p.setPen(ink());
  switch (g) {
  case ToolGlyph::Measure: {
    // The probe, its tip on a point, and the reading rising beside it.
    p.save();
    // The probe is drawn in local coordinates around a pivot at (22,40), tilted up and to the
    // right. The thin rectangle at x −8..1 is its tip. After the rotation it ends near
    // (15.9,45.1), just above the contact point drawn at (15,47).
    p.translate(22, 40);
    p.rotate(-40);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, -5, 30, 10), 4, 4);
    p.drawRect(QRectF(-8, -1.5, 9, 3));
    p.restore();
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15, 47), 3.5, 3.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(ink(3));
    // Two cubic segments rise from (30,52) to (56,26). A smaller y is higher on screen, so the
    // reading climbs to the right.
    QPainterPath wave(QPointF(30, 52));
    wave.cubicTo(36, 52, 38, 40, 44, 40);
    wave.cubicTo(50, 40, 50, 30, 56, 26);
    p.drawPath(wave);
    break;
  }
  case ToolGlyph::Stop:
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // A 26-unit square centred on 32 (19 + 13).
    p.drawRoundedRect(QRectF(19, 19, 26, 26), 4, 4);
    break;
  case ToolGlyph::Analyse:
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(14, 34, 8, 16));
    p.drawRect(QRectF(26, 22, 8, 28));
    p.drawRect(QRectF(38, 28, 8, 22));
    p.setPen(ink(3));
    // All three bars end at y 50, and this axis lies 2 units below them. The two lines above the
    // bars form a trend line.
    p.drawLine(QPointF(11, 52), QPointF(53, 52));
    p.drawLine(QPointF(14, 26), QPointF(30, 16));
    p.drawLine(QPointF(30, 16), QPointF(50, 20));
    break;
  case ToolGlyph::ChartBalance:
    p.setPen(ink(3));
    p.setBrush(Qt::NoBrush);
    // A 40-unit square (12..52). Its cross stops 2 units short of the border. The filled marker
    // sits in the upper-left quadrant.
    p.drawRect(QRectF(12, 12, 40, 40));
    p.drawLine(QPointF(32, 14), QPointF(32, 50));
    p.drawLine(QPointF(14, 32), QPointF(50, 32));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(25, 26), 5, 5);
    break;
  case ToolGlyph::ChartComposition:
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // drawPie takes sixteenths of a degree. Wedge i covers 64−30i to 90−30i degrees, which leaves
    // a 4° gap after each 26° wedge. For i = 0 it ends at 12 o'clock, and the wedges run clockwise
    // from there.
    for (int i = 0; i < 12; ++i) {
      // The radius cycles so that neighbouring wedges differ. i = 0 gives 22, i = 1 gives 15, i =
      // 3 gives 19, and i = 4 gives 15 again.
      const qreal r = i % 3 == 1 ? 15 : i % 2 ? 19 : 22;
      p.drawPie(QRectF(32 - r, 32 - r, 2 * r, 2 * r), (90 - 30 * i) * 16 - 26 * 16, 26 * 16);
    }
    // A hub in the tile's own colour covers the wedges' meeting point, so they read as a ring
    // around a hole.
    p.setBrush(tileColour(g));
    p.drawEllipse(QPointF(32, 32), 6, 6);
    break;
  case ToolGlyph::ChartBars:
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Bars whose rectangles end at y 32 stand above the base line drawn below; those starting at
    // 32 hang beneath it.
    p.drawRect(QRectF(14, 20, 6, 12));
    p.drawRect(QRectF(22, 32, 6, 10));
    p.drawRect(QRectF(30, 14, 6, 18));
    p.drawRect(QRectF(38, 32, 6, 16));
    p.drawRect(QRectF(46, 24, 6, 8));
    p.setPen(ink(2.5));
    p.drawLine(QPointF(11, 32), QPointF(54, 32));
    break;
  case ToolGlyph::ChartSlope:
    p.setPen(ink(2.5));
    p.drawLine(QPointF(11, 32), QPointF(54, 32));
    p.setPen(ink(3));
    p.drawLine(QPointF(15, 22), QPointF(25, 40));
    p.drawLine(QPointF(37, 44), QPointF(49, 18));
    p.setBrush(Qt::white);
    // Square markers sit on the four line ends, so each line reads as a pair of measured points.
    for (const QPointF &c : {QPointF(15, 22), QPointF(25, 40), QPointF(37, 44), QPointF(49, 18)})
      p.drawRect(QRectF(c.x() - 3.5, c.y() - 3.5, 7, 7));
    break;
  case ToolGlyph::ChartElements: {
    p.setPen(ink(3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 21, 21);
    // Stepping 144° visits every second of five points, so the closed polygon is a five-pointed
    // star on radius 15. −90° is straight up, because y grows downward.
    QPolygonF star;
    for (int i = 0; i < 5; ++i) {
      const qreal a = qDegreesToRadians(-90.0 + 144.0 * i);
      star << QPointF(32 + 15 * qCos(a), 32 + 15 * qSin(a));
    }
    p.drawPolygon(star);
    p.setBrush(Qt::white);
    // Five dots at 72° steps on the radius-21 circle, the first at the top, mark the sectors.
    for (int i = 0; i < 5; ++i) {
      const qreal a = qDegreesToRadians(-90.0 + 72.0 * i);
      p.drawEllipse(QPointF(32 + 21 * qCos(a), 32 + 21 * qSin(a)), 4, 4);
    }
    break;
  }
  case ToolGlyph::Save: {
    QPainterPath disk;
    // A floppy-disk outline with its top-right corner cut between (44,14) and (50,20).
    disk.moveTo(14, 14);
    disk.lineTo(44, 14);
    disk.lineTo(50, 20);
    disk.lineTo(50, 50);
    disk.lineTo(14, 50);
    disk.closeSubpath();
    p.setPen(ink(3.5));
    p.drawPath(disk);
    // The shutter is left unfilled. The white label below is filled, because the brush is set just
    // before it.
    p.drawRect(QRectF(21, 14, 18, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(20, 34, 24, 16));
    break;
  }
  case ToolGlyph::Load:
    // The drum on the left with an arrow leaving it to the right.
    cylinder(p, QRectF(12, 12, 26, 38));
    arrow(p, QPointF(36, 40), QPointF(54, 40));
    break;
  case ToolGlyph::Clear:
    // A sheet of values being wiped.
    p.setPen(ink(3));
    p.drawRect(QRectF(12, 14, 32, 36));
    for (int y : {24, 32, 40})
      p.drawLine(QPointF(17, y), QPointF(39, y));
    // The eraser is rotated about (44,42). Its outline, a darker shade of the tile colour, keeps
    // it apart from the white lines of the sheet it overlaps.
    p.save();
    p.translate(44, 42);
    p.rotate(-35);
    p.setBrush(Qt::white);
    p.setPen(QPen(tileColour(g).darker(130), 1.5));
    p.drawRoundedRect(QRectF(-8, -14, 16, 24), 3, 3);
    p.restore();
    break;
  case ToolGlyph::Keyboard:
    p.setPen(ink(3));
    p.drawRoundedRect(QRectF(8, 20, 48, 28), 4, 4);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Two rows of six keys at a 7-unit pitch. The last key spans x 48..53, inside the 8..56 case.
    // The wide bar below is the space bar.
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < 6; ++k)
        p.drawRect(QRectF(13 + k * 7, 25 + row * 8, 5, 5));
    p.drawRect(QRectF(20, 41, 24, 4));
    break;
  case ToolGlyph::Compare:
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(12, 30, 7, 20));
    p.drawRect(QRectF(21, 20, 7, 30));
    // The right-hand pair is half transparent (alpha 150) against the solid left pair, with the
    // divider at x 32.
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRect(QRectF(36, 24, 7, 26));
    p.drawRect(QRectF(45, 34, 7, 16));
    p.setPen(ink(2.5));
    p.drawLine(QPointF(32, 12), QPointF(32, 52));
    break;
  case ToolGlyph::Exit:
    p.setPen(ink(3.5));
    // An open bracket forms a door on the left, and the arrow leaves through its open side.
    p.drawLine(QPointF(30, 12), QPointF(14, 12));
    p.drawLine(QPointF(14, 12), QPointF(14, 52));
    p.drawLine(QPointF(14, 52), QPointF(30, 52));
    arrow(p, QPointF(24, 32), QPointF(52, 32));
    break;
  case ToolGlyph::Print:
    p.setPen(ink(3));
    p.drawRect(QRectF(20, 10, 24, 14));
    p.drawRoundedRect(QRectF(10, 24, 44, 20), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(20, 38, 24, 16));
    break;
  case ToolGlyph::Add:
    // A 6-unit pen, the thickest of the pictograms, so the plus still shows at 16 pixels.
    p.setPen(ink(6));
    p.drawLine(QPointF(32, 16), QPointF(32, 48));
    p.drawLine(QPointF(16, 32), QPointF(48, 32));
    break;
  case ToolGlyph::Edit: {
    p.save();
    p.translate(32, 32);
    // The pencil is rotated about the centre. Its point (the triangle at x −26) lands lower left,
    // above the written stroke drawn after restore.
    p.rotate(-45);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(-16, -5, 28, 10));
    QPolygonF tip{{-16, -5}, {-26, 0}, {-16, 5}};
    p.drawPolygon(tip);
    p.drawRoundedRect(QRectF(14, -5, 6, 10), 2, 2);
    p.restore();
    p.setPen(ink(2.5));
    p.drawLine(QPointF(12, 54), QPointF(30, 54));
    break;
  }
  case ToolGlyph::Delete:
    p.setPen(ink(3));
    // The lid line, then the handle, then a bin that tapers from 18..46 at the top to 21..43 at
    // the bottom, with three ribs.
    p.drawLine(QPointF(14, 18), QPointF(50, 18));
    p.drawLine(QPointF(26, 18), QPointF(27, 12));
    p.drawLine(QPointF(27, 12), QPointF(37, 12));
    p.drawLine(QPointF(37, 12), QPointF(38, 18));
    p.drawLine(QPointF(18, 22), QPointF(21, 52));
    p.drawLine(QPointF(21, 52), QPointF(43, 52));
    p.drawLine(QPointF(43, 52), QPointF(46, 22));
    for (int x : {27, 32, 37})
      p.drawLine(QPointF(x, 27), QPointF(x, 46));
    break;
  case ToolGlyph::Search:
    p.setPen(ink(4));
    // The handle starts at (36,36), which is close to the lens rim at 45° (27 + 12·0.707 ≈ 35.5),
    // so the two meet.
    p.drawEllipse(QPointF(27, 27), 12, 12);
    p.setPen(ink(6));
    p.drawLine(QPointF(36, 36), QPointF(50, 50));
    break;
  case ToolGlyph::Import:
    p.setPen(ink(3));
    // Import and Export share the same open tray. Only the arrow's direction differs: down into
    // the tray here, up out of it below.
    p.drawLine(QPointF(12, 40), QPointF(12, 52));
    p.drawLine(QPointF(12, 52), QPointF(52, 52));
    p.drawLine(QPointF(52, 52), QPointF(52, 40));
    arrow(p, QPointF(32, 10), QPointF(32, 42));
    break;
  case ToolGlyph::Export:
    p.setPen(ink(3));
    p.drawLine(QPointF(12, 40), QPointF(12, 52));
    p.drawLine(QPointF(12, 52), QPointF(52, 52));
    p.drawLine(QPointF(52, 52), QPointF(52, 40));
    arrow(p, QPointF(32, 44), QPointF(32, 12));
    break;
  case ToolGlyph::Calibrate: {
    p.setPen(ink(3.5));
    QPainterPath dial;
    // The dial's box has its centre at (32,36) and radius 22. The arc starts at 200° and sweeps
    // −220°, clockwise on screen, to −20°, leaving an open gap at the bottom.
    dial.arcMoveTo(QRectF(10, 14, 44, 44), 200);
    dial.arcTo(QRectF(10, 14, 44, 44), 200, -220);
    p.drawPath(dial);
    for (int k = 0; k <= 4; ++k) {
      // Five ticks at 200°, 145°, 90°, 35° and −20° run inward from radius 22 to 17. The sine is
      // negated because screen y grows downward. For example, 200° lands at about (11.3,43.5),
      // lower left.
      const qreal a = qDegreesToRadians(200.0 - 55.0 * k);
      const QPointF c(32, 36);
      p.drawLine(c + QPointF(std::cos(a) * 22, -std::sin(a) * 22), c + QPointF(std::cos(a) * 17, -std::sin(a) * 17));
    }
    p.setPen(ink(4));
    p.drawLine(QPointF(32, 36), QPointF(44, 22));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 36), 4, 4);
    break;
  }
  case ToolGlyph::Settings: {
    QPainterPath gear;
    // Eight teeth, 45° apart, each spanning radius 12..24. They are merged with a radius-16 ring
    // and then pierced by a radius-7 hole. fillPath fills with no outline, so the united shape
    // shows no seams.
    for (int k = 0; k < 8; ++k) {
      QTransform t;
      t.translate(32, 32);
      t.rotate(45.0 * k);
      QPainterPath tooth;
      tooth.addRoundedRect(QRectF(-5, -24, 10, 12), 2, 2);
      gear.addPath(t.map(tooth));
    }
    QPainterPath ring;
    ring.addEllipse(QPointF(32, 32), 16, 16);
    gear = gear.united(ring);
    QPainterPath hole;
    hole.addEllipse(QPointF(32, 32), 7, 7);
    p.fillPath(gear.subtracted(hole), Qt::white);
    break;
  }
  case ToolGlyph::Book: {
    p.setPen(ink(3));
    QPainterPath left(QPointF(32, 18));
    // Each page runs from the top of the spine at (32,18) to its bottom at (32,52). The outer
    // edges are straight at x 8 and x 56.
    left.cubicTo(24, 12, 14, 12, 8, 16);
    left.lineTo(8, 50);
    left.cubicTo(14, 46, 24, 46, 32, 52);
    QPainterPath right(QPointF(32, 18));
    right.cubicTo(40, 12, 50, 12, 56, 16);
    right.lineTo(56, 50);
    right.cubicTo(50, 46, 40, 46, 32, 52);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(32, 18), QPointF(32, 52));
    p.setPen(ink(2));
    for (int y : {24, 31, 38})
      p.drawLine(QPointF(40, y), QPointF(50, y - 1));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(19, 30), 5, 5); // a point on the page
    break;
  }
  case ToolGlyph::Records: {
    p.setPen(ink(3));
    // A folder outline with a tab rising between x 10 and 28. Inside is a white head and shoulders
    // on the left and two text bars on the right.
    QPainterPath folder(QPointF(10, 20));
    folder.lineTo(24, 20);
    folder.lineTo(28, 25);
    folder.lineTo(54, 25);
    folder.lineTo(54, 50);
    folder.lineTo(10, 50);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(24, 35), 4, 4);
    p.drawRoundedRect(QRectF(18, 40, 12, 6), 3, 3);
    p.drawRect(QRectF(34, 33, 14, 3));
    p.drawRect(QRectF(34, 40, 14, 3));
    break;
  }
  case ToolGlyph::Files:
    // The drum is drawn between an arrow rising on the left and one falling on the right.
    cylinder(p, QRectF(20, 20, 24, 34));
    arrow(p, QPointF(12, 30), QPointF(12, 8));
    arrow(p, QPointF(52, 8), QPointF(52, 30));
    break;
  case ToolGlyph::Function: {
    // The pixel size is in grid units, so the digit scales with the tile. number is drawn as
    // given, so the default 0 shows "0".
    QFont f;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text box spans y 2..58, which puts the digit slightly above centre and clear of the
    // underline at y 50.
    p.drawText(QRectF(0, 2, kGrid, kGrid - 8), Qt::AlignCenter, QString::number(number));
    p.setPen(ink(2.5));
    p.drawLine(QPointF(20, 50), QPointF(44, 50));
    break;
  }
  }
}

// A freshly made QPixmap has undefined contents, so it is filled transparent before any drawing.
// Otherwise the corners outside the rounded tile would show garbage.
QPixmap blank(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  return pm;
}

} // namespace

QPixmap ToolPixmap(ToolGlyph glyph, int size, int number) {
  QPixmap pm = blank(QSize(size, size));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Maps the 64-unit grid onto the pixmap. At size 24 the factor is 0.375, so the 4-unit ink
  // becomes 1.5 pixels.
  p.scale(size / kGrid, size / kGrid);
  drawTile(p, tileColour(glyph));
  drawGlyph(p, glyph, number);
  return pm;
}

QIcon ToolIcon(ToolGlyph glyph, int number) {
  QIcon icon;
  // Each size is drawn afresh rather than scaled from one picture, and QIcon picks the closest
  // size for each use.
  for (int s : {16, 24, 32, 48, 64})
    icon.addPixmap(ToolPixmap(glyph, s, number));
  return icon;
}

// The same tile drawing at any size, with its own meridian ring and pulse instead of a tool glyph.
// AppIcon turns it into icons.
QImage AppIconImage(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kGrid, size / kGrid);
  drawTile(p, QColor(18, 60, 110));
  // The twelve meridians in the order of the day, coloured by element: wood,
  // fire, earth, metal, water.
  static const QColor kElement[5] = {QColor(70, 200, 110), QColor(255, 90, 80), QColor(250, 200, 60),
                                     QColor(235, 235, 245), QColor(90, 170, 255)};
  // Each entry indexes kElement for one meridian, in the order given in the trailing comment.
  static const int kRing[12] = {0, 0, 3, 3, 2, 2, 1, 1, 4, 4, 1, 1}; // GB LR LU LI ST SP HT SI BL KI PC TE
  const QPointF centre(32, 32);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 12; ++i) {
    // fromPolar's angle 90 is straight up, and decreasing it turns clockwise on screen. So i = 0
    // sits at the top, i = 3 at 3 o'clock, and so on, each on radius 21 around the centre.
    const QPointF at = centre + QLineF::fromPolar(21, 90 - i * 30).p2();
    p.setBrush(kElement[kRing[i]]);
    p.drawEllipse(at, 4.2, 4.2);
  }
  // The reading: a pulse across the centre.
  p.setBrush(Qt::NoBrush);
  p.setPen(ink(4.2));
  // A flat line with one spike up to y 24 and down to y 42, ending 3 units higher than it began.
  QPainterPath pulse(QPointF(16, 34));
  pulse.lineTo(24, 34);
  pulse.lineTo(28, 24);
  pulse.lineTo(34, 42);
  pulse.lineTo(38, 31);
  pulse.lineTo(48, 31);
  p.drawPath(pulse);
  return img;
}

QIcon AppIcon() {
  QIcon icon;
  // Seven sizes from 16 to 256 pixels, each drawn separately.
  for (int s : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(AppIconImage(s)));
  return icon;
}

QIcon MainToolIcon(int button) {
  // Out-of-range buttons get a null QIcon.
  if (button < 1 || button > 12)
    return {};
  // Buttons 1..5 take their glyph from this table.
  static const ToolGlyph glyphs[6] = {ToolGlyph::Measure, ToolGlyph::Book,    ToolGlyph::Calibrate,
                                      ToolGlyph::Records, ToolGlyph::Files,   ToolGlyph::Exit};
  if (button <= 5)
    return ToolIcon(glyphs[button - 1]);
  if (button == 12)
    return ToolIcon(ToolGlyph::Exit);
  // Buttons 6..11 show a numbered Function tile, numbered button − 5. Button 8, for example, shows
  // a 3.
  return ToolIcon(ToolGlyph::Function, button - 5);
}

QIcon MeasureToolIcon(int button) {
  static const ToolGlyph glyphs[9] = {ToolGlyph::Measure, ToolGlyph::Stop,     ToolGlyph::Analyse,
                                      ToolGlyph::Save,    ToolGlyph::Load,     ToolGlyph::Clear,
                                      ToolGlyph::Keyboard, ToolGlyph::Compare, ToolGlyph::Exit};
  // The range is checked before the table is indexed with button − 1, so a null icon is returned
  // instead of a read past the nine entries.
  if (button < 1 || button > 9)
    return {};
  return ToolIcon(glyphs[button - 1]);
}

QIcon TrayIcon(int image) {
  const int size = 32;
  QPixmap pm = blank(QSize(size, size));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // 14 gives a green tick; any other value gives a red cross.
  const QColor c = image == 14 ? QColor(40, 170, 70) : QColor(200, 50, 50);
  // The gradient's centre is offset up and left (12.8, 11.2 on 32 pixels), which gives the disc a
  // highlight.
  QRadialGradient g(QPointF(size * 0.4, size * 0.35), size * 0.6);
  g.setColorAt(0, c.lighter(170));
  g.setColorAt(1, c);
  p.setBrush(g);
  p.setPen(QPen(c.darker(170), 1.5));
  p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
  p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  if (image == 14) {
    QPainterPath tick;
    tick.moveTo(9, 16);
    tick.lineTo(14, 21);
    tick.lineTo(23, 11);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else {
    p.drawLine(11, 11, 21, 21);
    p.drawLine(21, 11, 11, 21);
  }
  return QIcon(pm);
}

QPixmap ModePicture(bool highPotential, QSize size) {
  QPixmap pm = blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(1, 1, size.width() - 2, size.height() - 2);
  const QColor c = highPotential ? QColor(210, 60, 30) : QColor(30, 130, 70);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, c.lighter(130));
  g.setColorAt(1, c.darker(110));
  p.setBrush(g);
  p.setPen(QPen(c.darker(150), 1.5));
  p.drawRoundedRect(r, r.height() / 3, r.height() / 3);
  // A lightning mark for high potential, a level line for standard.
  const qreal h = r.height();
  // All geometry derives from the height h, so the picture scales with size. At the default 64×28,
  // h is 26, the pen is max(1.5, 2.17) = 2.17, and the mark lies within x ≈ 7.8..19.5.
  p.setPen(QPen(Qt::white, qMax(1.5, h / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (highPotential) {
    QPolygonF bolt{{h * 0.55, h * 0.2}, {h * 0.35, h * 0.55}, {h * 0.55, h * 0.55}, {h * 0.4, h * 0.9}};
    p.drawPolyline(bolt);
  } else {
    p.drawLine(QPointF(h * 0.3, h * 0.55), QPointF(h * 0.75, h * 0.55));
  }
  QFont f;
  // At h 26 the font is 14 pixels. The text box starts 20.8 pixels in, so the label is centred to
  // the right of the mark.
  f.setPixelSize(int(h * 0.55));
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r.adjusted(h * 0.8, 0, 0, 0), Qt::AlignCenter, highPotential ? QStringLiteral("HI") : QStringLiteral("NRM"));
  return pm;
}

QIcon SoundModeIcon(int mode) {
  const int size = 32;
  QPixmap pm = blank(QSize(size, size));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Mode 0 gives a grey speaker with a red cross. Mode 1 gives three sound arcs. Any other value
  // gives one arc and a note.
  const QColor c = mode == 0 ? QColor(120, 120, 120) : QColor(40, 110, 180);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPolygonF speaker{{4, 12}, {10, 12}, {17, 5}, {17, 27}, {10, 20}, {4, 20}};
  p.drawPolygon(speaker);
  p.setBrush(Qt::NoBrush);
  if (mode == 0) {
    p.setPen(QPen(QColor(200, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(21, 11, 29, 21);
    p.drawLine(29, 11, 21, 21);
  } else {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Arcs run from −60° to +60° (in sixteenths of a degree), to the right of the speaker cone.
    p.drawArc(QRectF(14, 10, 10, 12), -60 * 16, 120 * 16);
    if (mode == 1) {
      p.drawArc(QRectF(12, 5, 16, 22), -60 * 16, 120 * 16);
      p.drawArc(QRectF(10, 1, 22, 30), -60 * 16, 120 * 16);
    } else {
      // A single tone: one wave and a note head.
      p.setBrush(c);
      p.drawEllipse(QPointF(27, 22), 3, 2.5);
      p.drawLine(QPointF(29.5, 22), QPointF(29.5, 8));
    }
  }
  return QIcon(pm);
}

QIcon PictureStyleIcon(int style) {
  const int size = 32;
  QPixmap pm = blank(QSize(size, size));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(3, 5, 26, 22);
  // Style 2 is a white drawing frame and style 3 a split frame. Any other value is drawn as the
  // photograph.
  if (style == 2) {
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawRect(frame);
  } else if (style == 3) {
    // Composite: the photograph's left half beside the drawing's right half.
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, QColor(90, 100, 120));
    g.setColorAt(1, QColor(40, 44, 54));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width() / 2, frame.height()));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(frame.center().x(), frame.top(), frame.width() / 2, frame.height()));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.drawRect(frame);
  } else {
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, QColor(90, 100, 120));
    g.setColorAt(1, QColor(40, 44, 54));
    p.setBrush(g);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.drawRect(frame);
  }
  // A small hand: palm and three fingers.
  QPainterPath hand;
  hand.addRoundedRect(QRectF(11, 15, 11, 10), 3, 3);
  // Three fingers at x 11.5, 15.1 and 18.7, each 3 wide. The last ends at 21.7, inside the palm's
  // 11..22.
  for (int k = 0; k < 3; ++k)
    hand.addRoundedRect(QRectF(11.5 + k * 3.6, 8, 3, 9), 1.5, 1.5);
  // simplified merges the overlapping palm and finger rectangles into one outline, so no inner
  // edges are stroked.
  hand = hand.simplified();
  if (style == 2) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1.2));
  } else {
    p.setBrush(QColor(236, 194, 165));
    p.setPen(QPen(QColor(140, 84, 62), 0.8));
  }
  p.drawPath(hand);
  // The skin-coloured hand was drawn over the whole frame. Here its right half is drawn again in
  // white, inside a clip. restore drops the clip before the red dot is drawn.
  if (style == 3) {
    // The drawing's half of the hand: white, outlined.
    p.save();
    p.setClipRect(QRectF(frame.center().x(), frame.top(), frame.width() / 2, frame.height()));
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawPath(hand);
    p.restore();
  }
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(230, 20, 20));
  // The red point on the palm is drawn for every style.
  p.drawEllipse(QPointF(16.5, 23), 2.6, 2.6);
  return QIcon(pm);
}

QIcon SexIcon(bool male) {
  const int size = 32;
  QPixmap pm = blank(QSize(size, size));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = male ? QColor(40, 100, 200) : QColor(210, 60, 120);
  p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // Male is a circle with an arrow to the upper right; female is a circle with a cross below it.
  if (male) {
    p.drawEllipse(QPointF(13, 19), 8, 8);
    p.drawLine(QPointF(19, 13), QPointF(27, 5));
    p.drawLine(QPointF(20, 5), QPointF(27, 5));
    p.drawLine(QPointF(27, 5), QPointF(27, 12));
  } else {
    p.drawEllipse(QPointF(16, 12), 8, 8);
    p.drawLine(QPointF(16, 20), QPointF(16, 30));
    p.drawLine(QPointF(11, 25), QPointF(21, 25));
  }
  return QIcon(pm);
}

QHBoxLayout *NewToolBarRow(QWidget *window) {
  // The strip is parented to the window, so it is deleted with it. It is not put in any layout
  // here; the caller reaches it through the row's parentWidget and places it.
  auto *bar = new QWidget(window);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  return row;
}

QToolButton *NewToolButton(QWidget *bar, const QString &objectName, const QString &text, const QString &hint,
                           const QIcon &icon, QSize iconSize) {
  // The button is parented to the bar but not added to the row; the caller adds it where it
  // belongs.
  auto *b = new QToolButton(bar);
  b->setObjectName(objectName);
  b->setText(text);
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setIconSize(iconSize);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  return b;
}
