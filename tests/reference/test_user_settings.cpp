// The user settings window: the four practice texts and the six custom
// functions, saved to the settings file, and the main window following them.
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "base/SettingsFile.h"
#include "link/SimulatedInstrument.h"
#include "reference/ui/TSoCust.h"
#include "shell/AppContext.h"
#include "shell/ui/MainWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestUserSettings : public QObject {
  Q_OBJECT
  struct Fixture {
    // A fresh folder for each test, so the settings file exists only after a save writes it.
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // Declared after the clock, prompter and launcher so that those three are built before the
    // context that points to them.
    AppContext ctx{&clock, &prompter, &launcher};
    Fixture() {
      ctx.dataFolder = dir.path() + u'/';
      // Fills the settings in memory only; none of this writes the file.
      ctx.SetDefaultSettings();
    }
    // Reads the file as saved, so a test can compare it with the settings in memory; a read error
    // is only logged, and the defaults of a blank Settings come back.
    Settings readBack() const {
      Settings s;
      const SettingsReadResult r = ReadSettings(s, ctx.settingsFilePath());
      if (!r.ok)
        qWarning() << r.error;
      return s;
    }
  };

  // As typed: the edit's own insertion (key clicks cannot carry Chinese).
  static void retype(QLineEdit *e, const QString &text) {
    // Selecting first makes the insert replace the whole text, so edited and textChanged fire as
    // they would for typing.
    e->selectAll();
    e->insert(text);
  }

private slots:
  void showsTheSettingsInMemory() {
    Fixture f;
    // An "x" is neither "0" nor "1", which tests how the window treats unexpected characters.
    f.ctx.settings.FunctionVisibility = QStringLiteral("1x1010");
    f.ctx.settings.FunctionProgram[5] = QStringLiteral("/usr/bin/gimp");
    TSoCust w(f.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("用户基本资料设定"));
    QCOMPARE(w.pages()->currentIndex(), 0);
    QCOMPARE(w.pages()->tabText(1), QStringLiteral("附挂功能"));
    QCOMPARE(w.userEdit(1)->text(), f.ctx.settings.UserName1);
    QCOMPARE(w.userEdit(4)->text(), f.ctx.settings.UserData2);
    // Ticked only for "1": the "x" of function 2 leaves its box empty.
    QString ticks;
    // "1x1010" reads as 101010: only a "1" ticks a box.
    for (int k = 1; k <= 6; ++k)
      ticks += w.visibleBox(k)->isChecked() ? u'1' : u'0';
    QCOMPARE(ticks, QStringLiteral("101010"));
    QCOMPARE(w.visibleBox(3)->text(), QStringLiteral("程序 3"));
    // Each field shows its text as its hint, following every change.
    QCOMPARE(w.programEdit(5)->toolTip(), QStringLiteral("/usr/bin/gimp"));
    QCOMPARE(w.hintEdit(2)->toolTip(), QStringLiteral("启动影音播放功能"));
    // The tooltip is checked after a retype, so it must follow the edit, not only the value the
    // window opened with.
    retype(w.parameterEdit(4), QStringLiteral("a.pdf"));
    QCOMPARE(w.parameterEdit(4)->toolTip(), QStringLiteral("a.pdf"));
    QCOMPARE(w.parameterBrowse(1)->toolTip(), QStringLiteral("设定参数或外部档案"));
    // The second browse button's tooltip is written in traditional characters, unlike the first.
    QCOMPARE(w.parameterBrowse(2)->toolTip(), QStringLiteral("設定參數或外部檔案"));
    QCOMPARE(w.testButton(6)->toolTip(), QStringLiteral("连结功能测试"));
  }

  void savingWritesTheFile() {
    Fixture f;
    f.ctx.settings.FunctionVisibility = QStringLiteral("1x1010");
    TSoCust w(f.ctx);
    QStringList status;
    // Collects every status text the window sends, so the test can check that a save sends exactly
    // one.
    connect(&w, &TSoCust::statusTextChanged, this, [&](const QString &t) { status << t; });
    retype(w.userEdit(1), QStringLiteral("  仁心诊所  "));
    retype(w.userEdit(3), QStringLiteral(" 台北市 "));
    retype(w.hintEdit(1), QStringLiteral("  诊所网站  "));
    retype(w.programEdit(3), QStringLiteral("  /usr/bin/libreoffice "));
    // The parameter keeps its inner space and characters; only the ends are trimmed.
    retype(w.parameterEdit(3), QStringLiteral(" /home/u/My Docs/病历.odt  "));
    w.visibleBox(1)->setChecked(false);
    // Shown so the mouse click reaches a visible button and the dialog's result is set.
    w.show();
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The status text is the user name exactly as typed, surrounding blanks included.
    QCOMPARE(status, QStringList{QStringLiteral("  仁心诊所  ")});

    // The same values must hold in memory and in the file read back.
    for (const Settings &s : {f.ctx.settings, f.readBack()}) {
      QCOMPARE(s.UserName1, QStringLiteral("  仁心诊所  ")); // as typed
      QCOMPARE(s.UserData1, QStringLiteral(" 台北市 "));
      QCOMPARE(s.FunctionHint[1], QStringLiteral("诊所网站")); // trimmed
      QCOMPARE(s.FunctionProgram[3], QStringLiteral("/usr/bin/libreoffice"));
      QCOMPARE(s.FunctionParameter[3], QStringLiteral("/home/u/My Docs/病历.odt"));
      // Box 1 unticked and the "x" stored as "0" turn "1x1010" into "001010".
      QCOMPARE(s.FunctionVisibility, QStringLiteral("001010")); // the "x" is saved as "0"
      QCOMPARE(s.FunctionHint[2], QStringLiteral("启动影音播放功能"));
    }
  }

  void leavingDiscardsTheChanges() {
    Fixture f;
    const Settings before = f.ctx.settings;
    TSoCust w(f.ctx);
    retype(w.userEdit(2), QStringLiteral("改过"));
    w.visibleBox(2)->setChecked(false);
    w.show();
    QTest::mouseClick(w.exitButton(), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(f.ctx.settings.UserName2, before.UserName2);
    QCOMPARE(f.ctx.settings.FunctionVisibility, before.FunctionVisibility);
    // Leaving without saving writes nothing, so the file the Fixture never created is still
    // absent.
    QVERIFY(!QFile::exists(f.ctx.settingsFilePath()));
  }

  void aFailedWriteKeepsTheWindowAndTheOldSettings() {
    Fixture f;
    // A plain file takes the place of the data folder, so nothing can be written beneath it and
    // the save must fail.
    QFile blocker(f.dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.ctx.dataFolder = blocker.fileName() + u'/';
    const QString before = f.ctx.settings.UserName1;
    TSoCust w(f.ctx);
    w.show();
    retype(w.userEdit(1), QStringLiteral("新名称"));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(w.userEdit(1)->text(), QStringLiteral("新名称")); // nothing typed is lost
    QCOMPARE(f.ctx.settings.UserName1, before);
    // The failure is reported with one message of type 5.
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 5);
  }

  void testButtonsLaunchTheFieldsAsTheyStand() {
    Fixture f;
    // Only listed executables resolve, so the bare name "vlc" is found as /usr/bin/vlc.
    f.launcher.executables << QStringLiteral("/usr/bin/vlc");
    TSoCust w(f.ctx);
    retype(w.programEdit(4), QStringLiteral("  vlc "));
    retype(w.parameterEdit(4), QStringLiteral(" --fullscreen "));
    retype(w.programEdit(5), QString());
    retype(w.parameterEdit(5), QStringLiteral("  www.kelvor.example  "));
    QTest::mouseClick(w.testButton(4), Qt::LeftButton);
    QTest::mouseClick(w.testButton(5), Qt::LeftButton);
    QCOMPARE(f.launcher.calls.size(), 2);
    QCOMPARE(f.launcher.calls[0].program, QStringLiteral("/usr/bin/vlc"));
    QCOMPARE(f.launcher.calls[0].parameters, QStringLiteral("--fullscreen"));
    QCOMPARE(f.launcher.calls[1].program, QString());
    QCOMPARE(f.launcher.calls[1].parameters, QStringLiteral("http://www.kelvor.example"));
    // Testing uses the text in the fields and leaves the settings unchanged.
    QVERIFY(f.ctx.settings.FunctionProgram[4].isEmpty()); // nothing saved
  }

  void browseButtonsReplaceTheField() {
    Fixture f;
    TSoCust w(f.ctx);
    QStringList asked;
    QString answer = QStringLiteral("/opt/viewer/bin/viewer");
    // Replaces the file dialog; returning an empty string acts as a cancelled choice.
    w.setFileChooser([&](QWidget *, const QString &caption, const QString &, const QString &filter) {
      asked << caption + u'|' + filter;
      return answer;
    });
    QTest::mouseClick(w.programBrowse(2), Qt::LeftButton);
    QCOMPARE(w.programEdit(2)->text(), answer);
    QCOMPARE(w.programEdit(2)->toolTip(), answer);
    answer.clear(); // cancelled: the field stays
    QTest::mouseClick(w.parameterBrowse(2), Qt::LeftButton);
    QCOMPARE(w.parameterEdit(2)->text(), QString());
    QCOMPARE(asked.size(), 2);
    // Only the start is compared for the first caption; the second must match in full.
    QVERIFY(asked[0].startsWith(QStringLiteral("设定执行程序或功能|All Files (*)")));
    QCOMPARE(asked[1], QStringLiteral("设定参数或外部档案|All Files (*)"));
  }

  void theMainWindowFollowsASave() {
    Fixture f;
    SimulatedInstrument sim(f.clock);
    sim.plugInto(f.ctx, false);
    TSoForm main(f.ctx);
    // Set after the window is built, because building it reads or creates the settings and would
    // overwrite the value.
    f.ctx.settings.FunctionVisibility = QStringLiteral("1x1000");
    // A check that always passes, so the tool buttons and menus come on.
    main.setStartupCheck([](AppContext &, QWidget *) { return true; });
    main.show();
    main.FirstActivate();
    QVERIFY(main.isToolButtonShown(TSoForm::Fn2)); // hidden only by "0"
    QVERIFY(!main.isToolButtonShown(TSoForm::Fn4));

    QString statusAtSave;
    bool sawWindow = false;
    // The menu command below opens the dialog modally and does not return until it closes, so this
    // timer does the typing and the save from inside that dialog's event loop.
    QTimer::singleShot(0, this, [&] {
      auto *w = main.findChild<TSoCust *>();
      QVERIFY(w && w->isVisible());
      sawWindow = true;
      QVERIFY(!main.toolButton(TSoForm::Measure)->isEnabled()); // modal: commands off
      retype(w->userEdit(1), QStringLiteral("<b>仁心诊所</b>"));
      retype(w->hintEdit(1), QStringLiteral(" 诊所网站 "));
      w->visibleBox(4)->setChecked(true);
      QTest::mouseClick(w->saveButton(), Qt::LeftButton);
      statusAtSave = main.statusText();
    });
    // Returns only after the dialog has closed, so the checks below see the main window after the
    // save.
    main.supportMenu()->actions().at(0)->trigger(); // "用户资料设定"
    QVERIFY(sawWindow);
    QCOMPARE(statusAtSave, QStringLiteral("<b>仁心诊所</b>")); // at once
    // Shown as typed, not read as markup.
    QCOMPARE(main.findChild<QLabel *>(QStringLiteral("StatusText"))->textFormat(), Qt::PlainText);
    QVERIFY(main.isToolButtonShown(TSoForm::Fn1));
    QVERIFY(!main.isToolButtonShown(TSoForm::Fn2)); // the "x" was saved as "0"
    QVERIFY(main.isToolButtonShown(TSoForm::Fn4));
    QCOMPARE(main.toolButton(TSoForm::Fn1)->toolTip(), QStringLiteral("诊所网站"));
    QVERIFY(main.toolButton(TSoForm::Measure)->isEnabled());
    QVERIFY(main.findChild<TSoCust *>() == nullptr); // freed when closed
    // "1x1000" with the "x" saved as "0" and box 4 ticked becomes "101100".
    QCOMPARE(f.readBack().FunctionVisibility, QStringLiteral("101100"));
  }
};

QTEST_MAIN(TestUserSettings)
#include "test_user_settings.moc"
