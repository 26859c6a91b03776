// The calibration window on the simulator in virtual time: what it shows
// before, during and after a run, its buttons and menu, and how the main
// window opens it.
#include "CalibrationFixture.h"
#include "calib/ui/TSoDgcF.h"
#include "link/DemoOperator.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using Hw = SimulatedInstrument::Hardware;

// Each test builds its own fixture and window, so no instrument state, settings or clock time
// carries over from one test to the next.
class TestCalibrationWindow : public QObject {
  Q_OBJECT
  static QString text(const QWidget &w, const char *name) {
    // A missing label gives "<missing name>" instead of a null dereference, so a failed comparison
    // names the absent widget.
    const QLabel *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
  }
  static bool shown(const QWidget &w, const char *name) {
    // Visibility is judged relative to the window itself, so a child the window keeps hidden reads
    // false even while the window is shown; a missing widget also reads false.
    const QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
    return c && c->isVisibleTo(&w);
  }

private slots:
  // Both rows run the same checks; only the reference display and which panel is visible depend on
  // the hardware.
  void showsTheInstrumentsState_data() {
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer hardware") << true;
    QTest::newRow("older hardware") << false;
  }
  void showsTheInstrumentsState() {
    QFETCH(bool, newer);
    CalibrationFixture f(newer ? Hw::Newer : Hw::Older);
    // These two settings feed the date label and, on older hardware only, the reference display.
    f.ctx.settings.CalibrationDate = QStringLiteral("2025/3/4");
    f.ctx.settings.StdReference0 = 3800;
    TSoDgcF w(f.ctx);
    w.show();
    QCoreApplication::processEvents(); // the window reads the instrument once shown
    QCOMPARE(w.objectName(), QStringLiteral("SoDgcF"));
    QCOMPARE(w.windowTitle(), QStringLiteral("DCS 数位校准"));
    // Index 0 stays empty so k addresses buttons 1 to 4 directly.
    const char *captions[5] = {"", "开始校准", "停止校准", "音  效", "离  开"};
    const char *hints[5] = {"", "开始仪器校准功能", "停止仪器校准功能", "校准音效设定", "离开仪器校准功能"};
    for (int k = 1; k <= 4; ++k) {
      QCOMPARE(w.toolButton(k)->objectName(), QStringLiteral("ToolButton%1").arg(k));
      QCOMPARE(w.toolButton(k)->text(), QString::fromUtf8(captions[k]));
      // Only the start of each tooltip is compared, so text after the hint does not fail the
      // check.
      QVERIFY(w.toolButton(k)->toolTip().startsWith(QString::fromUtf8(hints[k])));
      // Before a run, every button except the stop button is enabled.
      QCOMPARE(w.toolButton(k)->isEnabled(), k != TSoDgcF::StopButton);
    }
    QCOMPARE(text(w, "LedDisplay"), QStringLiteral("off"));
    QCOMPARE(text(w, "DateLabel"), QStringLiteral("2025/3/4"));
    // Newer hardware shows the reference read from the instrument (3950 in the simulator); older
    // hardware shows the stored StdReference0 of 3800.
    QCOMPARE(text(w, "ReferenceDisplay"), newer ? QStringLiteral("3950") : QStringLiteral("3800"));
    // The register panel and the meter group exclude each other: newer hardware shows only the
    // panel, older only the group.
    QCOMPARE(shown(w, "RegisterPanel"), newer);
    QCOMPARE(shown(w, "MeterGroup"), !newer);
    if (newer) {
      // Both previous register values come from the simulated instrument and read 100.
      QCOMPARE(text(w, "PreviousCrg"), QStringLiteral("100"));
      QCOMPARE(text(w, "PreviousMrg"), QStringLiteral("100"));
    }
  }

  void runsACalibration() {
    CalibrationFixture f(Hw::Newer, 1);
    // With the instrument reading 12 % low, the run can only pass by raising the gain.
    f.sim.setGainError(-12);
    f.sim.setOperator(std::make_unique<DemoOperator>(5));
    TSoDgcF w(f.ctx);
    w.show();
    QCoreApplication::processEvents(); // the window reads the instrument once shown
    // Midway through the measuring phase the window shows the run.
    QString ledDuring, statusDuring;
    bool startDisabled = false, stopEnabled = false;
    int progressDuring = -1;
    // The handler reacts only when sampling begins and takes a snapshot 800 virtual ms later,
    // midway through sampling; once the click returns, the run is over and this in-run state is
    // gone.
    QObject::connect(&f.sim, &SimulatedInstrument::phaseChanged, &w, [&](SimPhase p) {
      if (p != SimPhase::CalibrationSampling)
        return;
      f.clock.callAfter(800, &w, [&] {
        ledDuring = text(w, "LedDisplay");
        statusDuring = text(w, "StatusText");
        progressDuring = w.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value();
        startDisabled = !w.toolButton(TSoDgcF::StartButton)->isEnabled() &&
                        !w.toolButton(TSoDgcF::ExitButton)->isEnabled();
        stopEnabled = w.toolButton(TSoDgcF::StopButton)->isEnabled();
      });
    });
    // copy() detaches the image, so the later comparison is against the chart as it was before the
    // run.
    const QImage before = w.chartImage().copy();
    // The click returns only after the run has finished in virtual time; the checks below see the
    // finished state, while the captured values describe the run.
    w.toolButton(TSoDgcF::StartButton)->click();

    QVERIFY(ledDuring.endsWith(QStringLiteral(" uA")));
    QCOMPARE(statusDuring, CalibrationRun::BusyText());
    // Progress is checked against a range, not an exact value, because the snapshot time only
    // roughly marks the middle of sampling.
    QVERIFY(progressDuring > 40 && progressDuring < 65);
    QVERIFY(startDisabled && stopEnabled);
    QCOMPARE(text(w, "LedDisplay"), QStringLiteral("pass"));
    // The displayed current register equals the gain the simulator holds after the run.
    QCOMPARE(text(w, "CurrentCrg"), QString::number(f.sim.gain()));
    QVERIFY(f.sim.gain() > 100); // the instrument read 12 % low
    QVERIFY(w.chartImage() != before); // the trace stays on the chart
    QVERIFY(w.toolButton(TSoDgcF::StartButton)->isEnabled());
    QVERIFY(!w.toolButton(TSoDgcF::StopButton)->isEnabled());
    // A finished run writes the settings file.
    QVERIFY(QFile::exists(f.ctx.settingsFilePath()));
  }

  void stopWhileWaiting() {
    CalibrationFixture f;
    TSoDgcF w(f.ctx);
    w.show();
    QCoreApplication::processEvents(); // the window reads the instrument once shown
    // The stop click is scheduled 1500 virtual ms ahead, so it fires while the start click is
    // still running and the run is waiting.
    f.clock.callAfter(1500, &w, [&] { w.toolButton(TSoDgcF::StopButton)->click(); });
    w.toolButton(TSoDgcF::StartButton)->click();
    // A stopped run ends like an untouched window: not running, display back to off, status empty
    // and the instrument idled.
    QVERIFY(!w.run().isRunning());
    QCOMPARE(text(w, "LedDisplay"), QStringLiteral("off"));
    QCOMPARE(text(w, "StatusText"), QString());
    QCOMPARE(f.sim.commands().last(), QStringLiteral("X0000"));
  }

  void soundMenuAndClosing() {
    CalibrationFixture f;
    // Starting from 0 shows that triggering a menu item writes the setting.
    f.ctx.settings.CalibrationSound = 0;
    TSoDgcF w(f.ctx);
    w.show();
    QCoreApplication::processEvents(); // the window reads the instrument once shown
    QMenu *menu = w.toolButton(TSoDgcF::SoundButton)->menu();
    QStringList items;
    for (QAction *a : menu->actions())
      items << a->text();
    QCOMPARE(items, QStringList({"标准音", "  单音", "  静音"}));
    // The second item stores 2 and the first stores 1.
    menu->actions().at(1)->trigger();
    QCOMPARE(f.ctx.settings.CalibrationSound, 2);
    menu->actions().at(0)->trigger();
    QCOMPARE(f.ctx.settings.CalibrationSound, 1);
    // close() returning true means the window accepted being closed.
    QVERIFY(w.close());
    QVERIFY(QFile::exists(f.ctx.settingsFilePath())); // closing writes the settings
  }

  void mainWindowOpensIt() {
    CalibrationFixture f;
    TSoForm main(f.ctx); // connects the instrument again
    // The startup check always passes here, so FirstActivate readies the main window without a
    // database.
    main.setStartupCheck([](AppContext &, QWidget *) { return true; });
    main.FirstActivate();
    QVERIFY(f.ctx.link().isConnected());
    QString opened;
    // The zero timer is queued before the click; the click opens the calibration window modally,
    // whose event loop runs the timer, which records the modal's name and closes it so the click
    // can return.
    QTimer::singleShot(0, &main, [&] {
      if (QWidget *modal = QApplication::activeModalWidget()) {
        opened = modal->objectName();
        modal->close();
      }
    });
    main.toolButton(TSoForm::Calibrate)->click();
    QCOMPARE(opened, QStringLiteral("SoDgcF"));
  }
};

QTEST_MAIN(TestCalibrationWindow)
#include "test_calibration_window.moc"
