#pragma once
// Icons drawn in code, so the program carries no picture files for them: a
// coloured tile with a white pictogram, the same family on every tool bar.
#include <QIcon>
#include <QImage>
#include <QPixmap>

enum class ToolGlyph {
  Measure,   // probe with a reading
  Stop,
  Analyse,   // bar chart
  Save,
  Load,      // read from the database
  Clear,
  Keyboard,  // manual entry
  Compare,
  Exit,
  Print,
  Add,
  Edit,
  Delete,
  Search,
  Import,
  Export,
  Calibrate, // dial
  Settings,
  Book,      // meridian explanation
  Records,   // record browser
  Files,     // import and export
  Function,  // a custom function, with its number
  ChartBalance,     // quadrant field with a marker
  ChartComposition, // clock face of sectors
  ChartBars,        // bars above and below a base line
  ChartSlope,       // pairs of points joined by lines
  ChartElements,    // five sectors with the cycle
};

// size is the tile's edge in pixels; number is drawn on Function tiles.
QPixmap ToolPixmap(ToolGlyph glyph, int size = 64, int number = 0);
QIcon ToolIcon(ToolGlyph glyph, int number = 0);

class QHBoxLayout;
class QToolButton;
class QWidget;
// A window's tool-bar strip ("ToolBar1", the layout's parentWidget()) and the
// row its buttons go in.
QHBoxLayout *NewToolBarRow(QWidget *window);
// A window's tool-bar button: caption under the icon, flat until hovered, the
// caption as its accessible name. Placement is the caller's.
QToolButton *NewToolButton(QWidget *bar, const QString &objectName, const QString &text, const QString &hint,
                           const QIcon &icon, QSize iconSize = QSize(32, 32));

QIcon MainToolIcon(int button);    // tool buttons 1..12 of the main window
QIcon MeasureToolIcon(int button); // the nine tool buttons of the measurement window, 1..9
QIcon TrayIcon(int image);         // 14 connected, 15 not connected

// The measuring mode picture: "NRM" standard potential, "HI" high potential.
QPixmap ModePicture(bool highPotential, QSize size = QSize(64, 28));
// Sound menu: 0 silent, 1 standard, 2 single tone.
QIcon SoundModeIcon(int mode);
// Picture-style menu: 1 photograph, 2 drawing, 3 composite.
QIcon PictureStyleIcon(int style);
// The sex button of the subject panels.
QIcon SexIcon(bool male);

// The program's own icon: a deep blue tile with the twelve meridians as a
// ring of points in their elements' colours around the probe's reading.
// size is the edge in pixels (the desktop's hicolor sizes 16 to 256).
QImage AppIconImage(int size);
QIcon AppIcon();
