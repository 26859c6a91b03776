// The meridian explanation window: the list, the attributes, the pages and
// the illustration of each meridian, read from the reference database.
#include "base/Cipher.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "records/Database.h"
#include "reference/MeridianExplanation.h"
#include "reference/ui/TSoadv.h"
#include "shell/AppContext.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The names of all seven text boxes, checked for visibility and for emptiness.
const char *const kBoxes[] = {"DataUpper",      "DataMiddle", "DataLower", "RyodorakuUpper",
                              "RyodorakuLower", "CareUpper",  "CareLower"};

// A 40 by 30 PNG in one colour. The tests read a pixel to tell which meridian's picture is shown.
QByteArray png(QColor colour) {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

// Every text field of a topic, enciphered, each naming its meridian and field.
QVariantMap topic(int mkey) {
  // Each text reads as the key followed by the field name, so a visible text shows which field
  // filled which place. The texts are enciphered with the same second argument used when the
  // delivered texts are deciphered.
  QVariantMap row{{QStringLiteral("MKEY"), mkey}};
  for (const char *field : {"DtEA1", "DtEA2", "DtEA3", "DtEA4", "DtEA5", "DtPot1", "DtPot2", "DtPot3", "DtMA1",
                            "DtMH1", "DtML1", "DtMH5", "DtML5", "DtMA3", "DtMH4", "DtML4"})
    row.insert(QLatin1String(field), EncipherText(QStringLiteral("%1 经 %2").arg(mkey).arg(QLatin1String(field)), 1));
  return row;
}
} // namespace

class TestMeridianExplanation : public QObject {
  Q_OBJECT
  struct Folder {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompter prompter;
    // ctx takes the addresses of clock and prompter, which are declared above it and so are
    // constructed first.
    AppContext ctx{&clock, &prompter};
    Folder() {
      QString err;
      const QString p = dir.path() + u'/';
      const QString reference = p + QLatin1String(DbFile::Reference);
      // If any of the three databases cannot be created, the test process aborts.
      if (!CreateDatabaseFile(p + QLatin1String(DbFile::Working), DatabaseKind::Working, &err) ||
          !CreateDatabaseFile(reference, DatabaseKind::Reference, &err) ||
          !CreateDatabaseFile(p + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err))
        qFatal("data folder: %s", qPrintable(err));
      {
        // The "fill" connection is closed and its handle goes out of scope before the connection
        // is removed below.
        QSqlDatabase db = OpenDatabaseFile(reference, OpenMode::ReadWrite, QStringLiteral("fill"), &err);
        QVariantMap lu = topic(1);
        lu.insert(QStringLiteral("DtGpM"), png(Qt::red));
        QVariantMap pc = topic(2); // one text that cannot be deciphered, no picture
        pc.insert(QStringLiteral("DtMH1"), QStringLiteral("not hex"));
        QVariantMap ht = topic(3);
        ht.insert(QStringLiteral("DtGpM"), png(Qt::blue));
        // Meridian 4 (SI) has no record.
        for (const QVariantMap &row : {lu, pc, ht})
          if (!InsertRow(db, QStringLiteral("SOMTDB"), row, &err))
            qFatal("%s", qPrintable(err));
        db.close();
      }
      CloseDatabaseConnection(QStringLiteral("fill"));
      // The context opens the folder only after filling ends, so it reads the rows inserted above.
      if (!ctx.database().open(dir.path(), &err))
        qFatal("open: %s", qPrintable(err));
      ctx.dataFolder = p;
    }
  };

  static QString box(const TSoadv &w, const char *name) {
    return w.textBox(QLatin1String(name))->toPlainText();
  }

private slots:
  void listEntries() {
    MeridianModel model;
    const QStringList entries = MeridianListEntries(model);
    QCOMPARE(entries.size(), 12);
    // Numbers are right-aligned to two characters, so " 1." lines up with "12.".
    QCOMPARE(entries[0], QStringLiteral(" 1. 手太阴  肺经"));
    QCOMPARE(entries[11], QStringLiteral("12. 足阳明  胃经"));
  }

  void opensOnTheLungWithNothingSelected() {
    Folder f;
    TSoadv w(f.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("经络图示解说"));
    QCOMPARE(w.listBox()->count(), 12);
    QCOMPARE(w.listBox()->item(1)->text(), QStringLiteral(" 2. 手厥阴  心包"));
    // No row is selected, yet key 1's texts and picture are already shown.
    QCOMPARE(w.listBox()->currentRow(), -1);
    QVERIFY(w.listBox()->selectedItems().isEmpty());
    QCOMPARE(w.pages()->currentIndex(), 0);
    QCOMPARE(w.pages()->tabText(0), QStringLiteral("经络图例"));
    QCOMPARE(w.statusText(), QStringLiteral("请至 [经络名称] 栏中,点选需要查询的经络数据"));
    QCOMPARE(w.exitButton()->text(), QStringLiteral("    离  开    "));
    // Attributes 1 to 5 come from DtEA1 to DtEA5 and attributes 6 to 8 from DtPot1 to DtPot3.
    QCOMPARE(w.attributeText(1), QStringLiteral("1 经 DtEA1"));
    QCOMPARE(w.attributeText(6), QStringLiteral("1 经 DtPot1"));
    QCOMPARE(w.attributeText(8), QStringLiteral("1 经 DtPot3"));
    // Stored texts show as they come, never read as markup.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Attribute8"))->textFormat(), Qt::PlainText);
    QCOMPARE(box(w, "DataUpper"), QStringLiteral("1 经 DtMA1"));
    QCOMPARE(box(w, "DataMiddle"), QStringLiteral("1 经 DtMH1"));
    QCOMPARE(box(w, "DataLower"), QStringLiteral("1 经 DtML1"));
    QCOMPARE(box(w, "RyodorakuUpper"), QStringLiteral("1 经 DtMH5"));
    QCOMPARE(box(w, "RyodorakuLower"), QStringLiteral("1 经 DtML5"));
    // DtMA3, an empty line, DtMH4.
    QCOMPARE(box(w, "CareUpper"), QStringLiteral("1 经 DtMA3\n\n1 经 DtMH4"));
    QCOMPARE(box(w, "CareLower"), QStringLiteral("1 经 DtML4"));
    QCOMPARE(w.pictureLabel()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(f.prompter.questions().isEmpty());
  }

  void choosingMeridians() {
    Folder f;
    TSoadv w(f.ctx);
    w.show();
    // An undecipherable text shows as empty; the rest is filled and every box shown.
    w.listBox()->setCurrentRow(1);
    QCOMPARE(w.attributeText(2), QStringLiteral("2 经 DtEA2"));
    QCOMPARE(box(w, "DataMiddle"), QString());
    QCOMPARE(box(w, "DataLower"), QStringLiteral("2 经 DtML1"));
    QCOMPARE(box(w, "CareLower"), QStringLiteral("2 经 DtML4"));
    for (const char *name : kBoxes)
      QVERIFY2(!w.textBox(QLatin1String(name))->isHidden(), name);
    QVERIFY(w.pictureLabel()->pixmap().isNull()); // no DtGpM: an empty page

    // Row 2 shows key 3, which carries the blue picture.
    w.listBox()->setCurrentRow(2);
    QCOMPARE(w.attributeText(5), QStringLiteral("3 经 DtEA5"));
    QCOMPARE(w.pictureLabel()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));

    // A missing record clears what the previous meridian showed.
    w.listBox()->setCurrentRow(3);
    for (int i = 1; i <= 8; ++i)
      QCOMPARE(w.attributeText(i), QString());
    for (const char *name : kBoxes)
      QCOMPARE(box(w, name), QString());
    QVERIFY(w.pictureLabel()->pixmap().isNull());
    QVERIFY(f.prompter.questions().isEmpty());
  }

  void browsingFeelsRight() {
    Folder f;
    TSoadv w(f.ctx);
    // Fits the screen, frame and panel included.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(w.width() <= room.width() - 40 && w.height() <= room.height() - 60);
    w.resize(900, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A new meridian's illustration shows from its top, wherever the last one was scrolled.
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("PictureScroll"));
    // A tall pixmap set directly makes the picture area scrollable.
    QPixmap tall(400, 2000);
    tall.fill(Qt::white);
    w.pictureLabel()->setPixmap(tall);
    // QTRY waits for the layout to give the scroll bar its range.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    w.listBox()->setCurrentRow(2);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    // Enter in the list chooses; it does not close the window.
    w.listBox()->setFocus();
    // Down moves from row 2 to row 3 (key 4), and Return does not close the window.
    QTest::keyClick(w.listBox(), Qt::Key_Down);
    QTest::keyClick(w.listBox(), Qt::Key_Return);
    QVERIFY(w.isVisible());
    QCOMPARE(w.attributeText(1), QString()); // meridian 4 has no record
  }

  void aDatabaseErrorIsToldOnce() {
    Folder f;
    // Both the opening display and the choice of row 2 read through the closed connection, yet the
    // prompter gets a single message.
    f.ctx.database().close(); // the reference connection is gone
    TSoadv w(f.ctx);
    w.listBox()->setCurrentRow(2);
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 5);
    QCOMPARE(w.attributeText(1), QString());
  }
};

QTEST_MAIN(TestMeridianExplanation)
#include "test_meridian_explanation.moc"
