/*
 * Tests for the message box, the print progress box and the print job they share. Message types 1
 * to 6 choose caption, icon and buttons; the answer comes back through the context's
 * ShowMessageBox, and the box fades out over the virtual clock before closing. The progress box
 * shows and hides itself as a PrintJob starts and finishes, and its abort button stops the job.
 * Modal boxes are driven from zero-delay timers, which fire inside the box's own event loop.
 */
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/PrintJob.h"
#include "shell/ui/AbortBox.h"
#include "shell/ui/MessagePrompter.h"
#include "shell/ui/SoMsag.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Message box, print progress box and the print job they share.
class TestSmallDialogs : public QObject {
  Q_OBJECT

  // Runs action on the message box once it is up (modal), then lets it close.
  static void onBox(std::function<void(TSoMsag *)> action) {
    // Zero delay makes the action run only once the event loop is turning, which is inside the
    // modal box's exec.
    QTimer::singleShot(0, [action] {
      auto *box = qobject_cast<TSoMsag *>(QApplication::activeModalWidget());
      QVERIFY(box);
      action(box);
    });
  }

  // Saves a picture of the widget only when SOVA_SCREENSHOT_DIR names a folder.
  static void saveShot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("SOVA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
      w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
  }

private slots:
  // Types 1 to 3 ask with yes and no, 4 to 6 only inform with OK; types 1 and 4, 2 and 5, 3 and 6
  // share caption and icon.
  void typesSetCaptionIconAndButtons_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("asks");
    QTest::newRow("1") << 1 << "询问信息" << "Image1" << true;
    QTest::newRow("2") << 2 << "注意" << "Image2" << true;
    QTest::newRow("3") << 3 << "重要信息" << "Image3" << true;
    QTest::newRow("4") << 4 << "询问信息" << "Image1" << false;
    QTest::newRow("5") << 5 << "注意" << "Image2" << false;
    QTest::newRow("6") << 6 << "重要信息" << "Image3" << false;
  }
  void typesSetCaptionIconAndButtons() {
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(QString, icon);
    QFETCH(bool, asks);
    VirtualClock clock;
    TSoMsag box(&clock);
    box.setMessage(type, QStringLiteral("您确定要结束本系统吗?"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.windowTitle(), caption);
    // Exactly one of the three icon labels is visible, the one the type names.
    for (const char *name : {"Image1", "Image2", "Image3"})
      QCOMPARE(box.findChild<QLabel *>(QLatin1String(name))->isVisible(), icon == QLatin1String(name));
    QCOMPARE(box.yesButton()->isVisible(), asks);
    QCOMPARE(box.noButton()->isVisible(), asks);
    QCOMPARE(box.okButton()->isVisible(), !asks);
    QCOMPARE(box.yesButton()->text(), QStringLiteral("是"));
    QCOMPARE(box.noButton()->text(), QStringLiteral("否"));
    QCOMPARE(box.okButton()->text(), QStringLiteral("确  定"));
    // The first button shown takes focus and is the default, so Enter answers it.
    QPushButton *first = asks ? box.yesButton() : box.okButton();
    QVERIFY(first->hasFocus());
    QVERIFY(first->isDefault());
    auto *text = box.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), QStringLiteral("您确定要结束本系统吗?"));
    saveShot(&box, QStringLiteral("message_type%1").arg(type));
  }

  void answers_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::newRow("type 2 closed with the close button") << 2 << "close" << false;
    QTest::newRow("type 6 answered with 确  定") << 6 << "ok" << true;
    QTest::newRow("type 1 answered 是") << 1 << "yes" << true;
    QTest::newRow("type 1 answered 否") << 1 << "no" << false;
    QTest::newRow("type 5 closed with Escape") << 5 << "escape" << false;
  }
  void answers() {
    QFETCH(int, type);
    QFETCH(QString, how);
    QFETCH(bool, result);
    VirtualClock clock;
    // No parent widget: the box has no owner window.
    MessagePrompter prompter(nullptr, &clock);
    AppContext ctx(&clock, &prompter);
    const qint64 before = clock.virtualMs();
    onBox([how](TSoMsag *box) {
      if (how == u"close")
        box->close();
      else if (how == u"ok")
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
      else if (how == u"yes")
        QTest::mouseClick(box->yesButton(), Qt::LeftButton);
      else if (how == u"no")
        QTest::mouseClick(box->noButton(), Qt::LeftButton);
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Blocks until the box closes; only OK and yes give true, and the close button, Escape and no
    // all give false.
    QCOMPARE(ctx.ShowMessageBox(type, QStringLiteral("问题")), result);
    // Closing fades the box out over 300 ms of the program's clock.
    QVERIFY(clock.virtualMs() - before >= 300);
    QVERIFY(!QApplication::activeModalWidget());
  }

  // A box asked while a modal window is in front belongs to that window, not
  // to the main window given as parent, so nothing is raised over the asker.
  void boxBelongsToTheModalWindowInFront() {
    VirtualClock clock;
    QWidget main;
    main.show();
    MessagePrompter prompter(&main, &clock);
    // The main window given at construction is the owner until a modal window is in front.
    QCOMPARE(prompter.owner(), &main);
    QDialog save(&main);
    QWidget *owner = nullptr;
    // Attached to the save dialog, so it runs within save.exec, while that dialog is the modal
    // window in front.
    QTimer::singleShot(0, &save, [&] {
      onBox([&](TSoMsag *box) {
        owner = box->parentWidget();
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
      });
      prompter.ask(6, QStringLiteral("x"));
      save.accept();
    });
    // Returns after the timer's accept, by which time the box has been answered.
    save.exec();
    QCOMPARE(owner, &save);
  }

  void fadeGoesFromOpaqueToTransparent() {
    VirtualClock clock;
    TSoMsag box(&clock);
    box.setMessage(4, QStringLiteral("x"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QList<double> seen;
    // Samples the opacity at 30, 90, 150, 210 and 270 ms of the virtual clock, all within the 300
    // ms fade.
    for (int ms = 30; ms < 300; ms += 60)
      clock.callAfter(ms, &box, [&] { seen.append(box.windowOpacity()); });
    // The click starts the fade, and the virtual clock runs the samples while the box closes.
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    QVERIFY(box.answer());
    QVERIFY(!box.isVisible());
    QVERIFY(seen.size() >= 4);
    for (int i = 1; i < seen.size(); ++i)
      QVERIFY(seen[i] < seen[i - 1]);
    QVERIFY(seen.first() > 0.8);
    // Opacity falls at every sample, from near full to near nothing.
    QVERIFY(seen.last() < 0.25);
    QVERIFY(!box.okButton()->isVisible());
  }

  void printProgressBoxFollowsTheJobAndAbortsIt() {
    PrintJob job;
    // The box follows the job: it shows at start and hides at finish or abort, without being built
    // per job.
    TAbortBox box(job);
    QCOMPARE(box.windowTitle(), QStringLiteral("打印"));
    QCOMPARE(box.abortButton()->text(), QStringLiteral("打印中断"));
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("Label1"))->text() == QStringLiteral("分析资料打印中...."));

    // A job that runs to its end: shown while it runs, hidden before it ends.
    job.start(QStringLiteral("分析报告"));
    QVERIFY(box.isVisible());
    // Not modal, so the program can keep painting the report while it shows.
    QVERIFY(!box.isModal());
    saveShot(&box, QStringLiteral("abort_box"));
    job.finish();
    QVERIFY(!box.isVisible());
    QVERIFY(!job.isAborted());

    // A job the user stops: the printer's abort runs once, the box closes, and
    // the painting sees the flag after its current section.
    int printerAborts = 0;
    // The second argument is the printer's abort, called when the user stops the job.
    job.start(QStringLiteral("分析报告"), [&] { ++printerAborts; });
    QStringList painted;
    // The flag is checked before each section, so the click after the second section stops the
    // third from being painted.
    for (const char *section : {"header", "indices", "charts", "advice"}) {
      if (job.isAborted())
        break;
      painted << QLatin1String(section);
      if (painted.size() == 2)
        QTest::mouseClick(box.abortButton(), Qt::LeftButton);
    }
    QCOMPARE(painted, QStringList({"header", "indices"}));
    QCOMPARE(printerAborts, 1);
    QVERIFY(!box.isVisible());
    // A later abort does not call the printer's abort a second time.
    job.abort();
    QCOMPARE(printerAborts, 1);
    job.finish();
    QVERIFY(job.isAborted()); // the report code still knows not to end the job

    // The next job starts clean.
    job.start(QStringLiteral("分析报告"));
    QVERIFY(!job.isAborted());
    job.finish();
  }
};

QTEST_MAIN(TestSmallDialogs)
#include "test_small_dialogs.moc"
