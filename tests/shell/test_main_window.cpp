/*
 * Tests for the main window: its twelve tool buttons and support menu stay off until the startup
 * check passes, and a failed check closes the window. The function-visibility string decides which
 * custom buttons are shown without leaving separators side by side. When off-line, commands show
 * the off-line message instead of opening their window, and the web label goes to the launcher.
 * Each test builds the window on a Fixture whose context points at a virtual clock, a scripted
 * prompter, a recording launcher and a temporary data folder.
 */
#include "shell/AppContext.h"
#include "base/Branding.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "shell/ui/MainWindow.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject {
  Q_OBJECT
  struct Fixture {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    AppContext ctx{&clock, &prompter, &launcher};
    // A trailing slash, because the code joins file names directly onto the folder.
    Fixture() { ctx.dataFolder = dir.path() + u'/'; }
  };

private slots:
  void buttonsAndMenusWaitForTheStartupCheck() {
    Fixture f;
    TSoForm w(f.ctx);
    // All twelve tool buttons exist by object name and start disabled.
    for (int k = 1; k <= 12; ++k) {
      QToolButton *b = w.findChild<QToolButton *>(QStringLiteral("ToolButton%1").arg(k));
      QVERIFY(b);
      QVERIFY(!b->isEnabled());
    }
    QCOMPARE(w.toolButton(1)->text(), QStringLiteral("经络测量"));
    QCOMPARE(w.toolButton(12)->toolTip(), QStringLiteral("退出S.O.V.A.系统执行"));
    QVERIFY(!w.supportMenu()->menuAction()->isVisible());
    // Replaces the real check with one that passes, so no instrument is needed.
    w.setStartupCheck([](AppContext &, QWidget *) { return true; });
    w.FirstActivate();
    QVERIFY(f.ctx.SystemReady);
    QVERIFY(w.toolButton(5)->isEnabled());
    QVERIFY(w.supportMenu()->menuAction()->isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("S.O.V.A. So-10 经络能量分析系统"));
    QCOMPARE(f.ctx.tray.image, 15);
  }

  void failedStartupCheckClosesTheWindow() {
    Fixture f;
    TSoForm w(f.ctx);
    w.show();
    // A failing check must leave the commands off and close the window.
    w.setStartupCheck([](AppContext &, QWidget *) { return false; });
    w.FirstActivate();
    QVERIFY(!w.toolButton(1)->isEnabled());
    // The window closes after FirstActivate has returned, so the test waits for it.
    QTRY_VERIFY(!w.isVisible());
  }

  void visibilityString_data() {
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("shown");
    QTest::newRow("111000") << "111000" << "111000";
    QTest::newRow("000000") << "000000" << "000000";
    // Missing characters count as shown: "01" shows buttons 2 to 6.
    QTest::newRow("short string shows the rest") << "01" << "011111";
    QTest::newRow("000111") << "000111" << "000111";
  }
  void visibilityString() {
    QFETCH(QString, visibility);
    QFETCH(QString, shown);
    Fixture f;
    TSoForm w(f.ctx); // reads or creates the settings file
    // Set after construction, since building the window reads the settings and would overwrite
    // these values.
    f.ctx.settings.FunctionVisibility = visibility;
    f.ctx.settings.FunctionHint[2] = QStringLiteral("启动影音播放功能");
    w.show();
    QString actual;
    for (int k = 1; k <= 6; ++k)
      actual += w.isToolButtonShown(TSoForm::Fn1 + k - 1) ? u'1' : u'0';
    QCOMPARE(actual, shown);
    QCOMPARE(w.toolButton(TSoForm::Fn2)->toolTip(), QStringLiteral("启动影音播放功能"));
    // Hidden groups leave no two separators side by side.
    bool lastWasSeparator = false;
    for (QAction *a : w.toolButton(TSoForm::Fn1)->parentWidget()->actions()) {
      if (!a->isVisible())
        continue;
      QVERIFY(!(lastWasSeparator && a->isSeparator()));
      lastWasSeparator = a->isSeparator();
    }
  }

  void offlineCommandsShowTheMessage() {
    Fixture f;
    TSoForm w(f.ctx);
    bool opened = false;
    // Off-line, the factory is never called and the message is asked instead.
    w.OpenModal([&](AppContext &, QWidget *) {
      opened = true;
      return std::unique_ptr<QDialog>();
    });
    QVERIFY(!opened);
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 6);
    QCOMPARE(f.prompter.questions()[0].text, QStringLiteral("S.O.V.A.已经脱机！请重新连接装置"));

    // Custom function 1 writes the branding file even when off-line, launches nothing.
    w.RunCustomFunction(1);
    QVERIFY(f.launcher.calls.isEmpty());
    QFile dat(f.ctx.dataFolder + QStringLiteral("SOVA.DAT"));
    QVERIFY(dat.open(QIODevice::ReadOnly));
    QCOMPARE(dat.readAll().count("\r\n"), 13);
  }

  void webLabelOpensTheAddress() {
    Fixture f;
    TSoForm w(f.ctx);
    w.show();
    auto *label = w.findChild<QLabel *>(QStringLiteral("WebLabel"));
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(f.launcher.calls.size(), 1);
    // An empty program means the address is opened as a link, not started.
    QCOMPARE(f.launcher.calls[0].program, QString());
    QCOMPARE(f.launcher.calls[0].parameters, Branding::Web());
  }

  void closingWithoutInstrumentAsksNothing() {
    Fixture f;
    TSoForm w(f.ctx);
    w.show();
    // Without an instrument, closing asks for no confirmation.
    QVERIFY(w.close());
    QVERIFY(f.prompter.questions().isEmpty());
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
