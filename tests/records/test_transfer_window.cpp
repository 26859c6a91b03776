// The import and export window: what it shows, when its buttons work, and the
// questions and messages of an export and of an import with replace.
#include "records/ListsFixture.h"
#include "records/ProgrammeStore.h"
#include "records/TransferEngine.h"
#include "records/ui/TSoFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

class TestTransferWindow : public QObject {
  Q_OBJECT

private slots:
  // The window starts on the export page with both action buttons disabled, because no group is
  // chosen yet.
  void showsBothPagesAndEnablesByChoice() {
    ListsFolder f;
    f.addSubject(QStringLiteral("A1"), QStringLiteral("张伟"));
    f.addSubject(QStringLiteral("B2"), QStringLiteral("李娜"));
    TSoFile w(f.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("档案资料导入/导出作业"));
    QCOMPARE(w.size(), QSize(992, 706));
    QCOMPARE(w.pages()->currentIndex(), 0);
    QCOMPARE(w.statusText(), QStringLiteral("本功能会将系统工作目录下的档案数据，导出到您所指定的磁盘或目录中。"));
    QVERIFY(!w.exportButton()->isEnabled());
    QVERIFY(!w.importButton()->isEnabled());
    QVERIFY(w.appendButton()->isChecked());
    // The subject list stays hidden until the subjects group is checked.
    QVERIFY(w.subjectList()->isHidden());

    w.exportSubjects()->setChecked(true);
    QVERIFY(!w.subjectList()->isHidden());
    // The count is padded to six characters inside brackets, so two subjects show as "[     2]".
    QCOMPARE(w.subjectCount()->text(), QStringLiteral("[     2]"));
    QVERIFY(w.exportButton()->isEnabled());

    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.statusText(), QStringLiteral("本功能会将您所指定的磁盘或目录中档案数据，汇入到系统工作目录中。"));
    QTemporaryDir medium;
    // Setting the import folder rescans it. The import button needs both a chosen group and a
    // transfer file in the folder.
    w.setImportFolder(medium.path());
    w.importSubjects()->setChecked(true);
    QCOMPARE(w.fileList()->count(), 0);
    QVERIFY(!w.importButton()->isEnabled()); // no transfer file in that folder
    // An empty file named SoTran.mdb is enough to be listed. The folder has to be set again before
    // the list is re-read.
    QFile(medium.filePath(QStringLiteral("SoTran.mdb"))).open(QIODevice::WriteOnly);
    w.setImportFolder(medium.path());
    QCOMPARE(w.fileList()->count(), 1);
    QCOMPARE(w.fileList()->item(0)->text(), QStringLiteral("SoTran.mdb"));
    QVERIFY(w.importButton()->isEnabled());
  }

  void exportAndImportAskAndTell() {
    ListsFolder f;
    f.addSubject(QStringLiteral("A1"), QStringLiteral("张伟"));
    f.addMeasurement(QStringLiteral("A1"), 46000);
    f.addSubject(QStringLiteral("B2"), QStringLiteral("李娜"));
    QTemporaryDir medium;
    TSoFile w(f.ctx);
    w.exportSubjects()->setChecked(true);
    w.exportProgrammes()->setChecked(true);
    w.setExportFolder(medium.path());

    // Declined: nothing is written.
    f.prompter.answer(false);
    w.ExportClick();
    QVERIFY(!QFile::exists(medium.filePath(QStringLiteral("SoTran.mdb"))));
    // After clear, the prompter's default answer lets the export proceed. The recorded questions
    // are then exactly the confirmation and the success message.
    f.prompter.clear();
    w.ExportClick();
    QCOMPARE(f.prompter.questions().size(), 2);
    QCOMPARE(f.prompter.questions().at(0).type, 3);
    QCOMPARE(f.prompter.questions().at(0).text, TransferEngine::ExportQuestion());
    QCOMPARE(f.prompter.questions().at(1).type, 6);
    QCOMPARE(f.prompter.questions().at(1).text, QStringLiteral("资料导出成功 !!"));
    QVERIFY(QFile::exists(medium.filePath(QStringLiteral("SoTran.mdb"))));
    // After the export, the progress bar is back at 0 and the exit button is enabled again.
    QCOMPARE(w.progressBar()->value(), 0);
    QVERIFY(w.exitButton()->isEnabled());

    // The working database changes; replace brings the exported rows back.
    f.addSubject(QStringLiteral("C3"), QStringLiteral("王芳"));
    f.prompter.clear();
    w.pages()->setCurrentIndex(1);
    w.setImportFolder(medium.path());
    w.importSubjects()->setChecked(true);
    w.importProgrammes()->setChecked(true);
    w.replaceButton()->setChecked(true);
    w.ImportClick();
    const auto &q = f.prompter.questions();
    QCOMPARE(q.size(), 3);
    QCOMPARE(q.at(0).type, 3);
    QCOMPARE(q.at(0).text, TransferEngine::ImportQuestion(true));
    // No programmes were exported: that group is skipped with its message.
    QCOMPARE(q.at(1).type, 5);
    QCOMPARE(q.at(1).text, QStringLiteral("来源的 [专家疗程] 数据是空的，将跳过汇入动作。"));
    QCOMPARE(q.at(2).type, 6);
    QCOMPARE(q.at(2).text, QStringLiteral("数据汇入成功，原有的数据已被取代 !!"));
    // After the replace, only A1 and B2 remain, and A1 keeps its one exported measurement.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = 'A1'")), 1);
    // Returning to the export page shows the count of the replaced subjects, not the three from
    // before.
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.subjectCount()->text(), QStringLiteral("[     2]"));
  }
};

QTEST_MAIN(TestTransferWindow)
#include "test_transfer_window.moc"
