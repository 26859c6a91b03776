/*
 * Starts the graphical program. --help and --version are answered from raw argv before any Qt
 * application exists. After that the program resolves the data folder and takes its lock, installs
 * any missing delivered files, and attaches either the simulator or the hidapi controller. It then
 * registers the window factories on the main window and shows it maximized. The lock is taken
 * before anything touches the instrument or writes into the folder.
 */
#include "analysis/ui/ProgressWindow.h"
#include "analysis/ui/TSoany.h"
#include "link/DemoOperator.h"
#include "link/HidapiController.h"
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "measure/ui/TSodec.h"
#include "measure/ui/TSomnu.h"
#include "measure/ui/TSosave.h"
#include "records/ui/TSoread.h"
#include "reference/DeliveredData.h"
#include "shell/AppContext.h"
#include "base/DataFolder.h"
#include "base/DataFolderLock.h"
#include "base/ProgramLocale.h"
#include "base/Clock.h"
#include "base/ui/Icons.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/AbortBox.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessagePrompter.h"
#include "shell/ui/SoStatu.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Answered before any window system is needed (the manual page is made from it).
const char kUsage[] =
    "usage: sova [--simulate] [--data-dir DIR]\n"
    "\n"
    "So-10, the program of the S.O.V.A. meridian energy instrument: it guides the\n"
    "measurement of the 24 source points with the hand probe, keeps subjects and\n"
    "measurements in a local database, analyses and compares them, calibrates the\n"
    "instrument and prints reports. The interface is in Simplified Chinese.\n"
    "\n"
    "options:\n"
    "  --simulate      connect the built-in instrument simulator instead of a real instrument\n"
    "  --data-dir DIR  keep the data in DIR instead of $SOVA_DATA_DIR or $XDG_DATA_HOME/kelvor/sova/\n"
    "  --version       print the version and exit\n"
    "  -h, --help      print this help and exit\n";
} // namespace

int main(int argc, char **argv) {
  // These are scanned in raw argv, so help and version need no display.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::puts("So-10 Version 6.5.0");
      return 0;
    }
  }
  UsePrivateFileModes();
  QApplication app(argc, argv);
  UseChineseLocaleUnlessConfigured();
  // The application title; a display name would also be appended to every
  // window caption by the platform, so only the name is set.
  QApplication::setApplicationName(QStringLiteral("Kelvor So-10"));
  QApplication::setWindowIcon(AppIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("example.kelvor.Sova"));

  MessagePrompter prompter;
  AppContext ctx(nullptr, &prompter);
  ctx.dataFolder = ResolveDataFolder(QApplication::arguments());
  prompter.setClock(&ctx.clock());
  // One program per data folder, before anything connects the instrument or
  // writes into the folder.
  DataFolderLock lock(ctx.dataFolder);
  // Any result other than Taken stops the program. The message goes both to standard error and to
  // a box.
  if (lock.take() != DataFolderLock::Taken) {
    std::fprintf(stderr, "sova: %s\n", lock.message().toUtf8().constData());
    ctx.ShowMessageBox(5, lock.message());
    return 1;
  }
  // As the installer would: put delivered files the data folder lacks in place.
  const InstallReport installed = InstallDeliveredFiles(ctx.dataFolder);
  // Files that could not be installed are listed together in one box, and start-up continues.
  if (!installed.failed.isEmpty())
    ctx.ShowMessageBox(6, QStringLiteral("无法将系统文件 %1 安装到资料夹 %2。请确认磁盘有足够的空间，并且目前的使用者对该资料夹有写入权限。\n（%3）")
                              .arg(installed.failed.join(QStringLiteral("、")),
                                   QDir::toNativeSeparators(ctx.dataFolder), installed.failure));

  // The instrument: the simulator with a demo operator, or the real one.
  std::unique_ptr<SimulatedInstrument> simulator;
  std::unique_ptr<HidapiController> hid;
  // --simulate is read from the application's arguments, not from raw argv.
  if (QApplication::arguments().contains(QStringLiteral("--simulate"))) {
    simulator = std::make_unique<SimulatedInstrument>(ctx.clock());
    // The demo operator is seeded randomly, so each simulated run behaves differently.
    simulator->setOperator(std::make_unique<DemoOperator>(QRandomGenerator::global()->generate()));
    // An instrument that drifted a little since its last calibration.
    simulator->setGainError(QRandomGenerator::global()->bounded(-60, 61) / 10.0);
    simulator->plugInto(ctx, false);
  } else {
    hid = std::make_unique<HidapiController>();
    // The link gets only the raw pointer; hid keeps the controller alive until main returns.
    ctx.link().setController(hid.get());
  }

  TSoForm window(ctx);
  // The measurement window gets its own factories for analysis, saving, records and manual entry.
  // Its records browser is built the same way as the main window's, with manual entry and a
  // progress window.
  window.setWindowFactory(TSoForm::Measure, [](AppContext &c, QWidget *parent) -> std::unique_ptr<QDialog> {
    auto measure = std::make_unique<TSodec>(c, parent);
    measure->setWindowFactory(TSodec::Analysis, [](Context &c2, QWidget *p) -> std::unique_ptr<QDialog> {
      return std::make_unique<TSoany>(c2, p);
    });
    measure->setWindowFactory(TSodec::Save, [](Context &c2, QWidget *p) -> std::unique_ptr<QDialog> {
      return std::make_unique<TSosave>(c2, p);
    });
    measure->setWindowFactory(TSodec::Records, [](Context &c2, QWidget *p) -> std::unique_ptr<QDialog> {
      auto browser = std::make_unique<TSoread>(c2, p);
      UseManualEntry(*browser);
      UseProgressWindow(*browser);
      return browser;
    });
    measure->setWindowFactory(TSodec::ManualEntry, [](Context &c2, QWidget *p) -> std::unique_ptr<QDialog> {
      return std::make_unique<TSomnu>(c2, ManualEntry::OnScreen, 0, QString(), p);
    });
    return measure;
  });
  window.setWindowFactory(TSoForm::Records, [](AppContext &c, QWidget *parent) -> std::unique_ptr<QDialog> {
    auto browser = std::make_unique<TSoread>(c, parent);
    UseManualEntry(*browser);
    UseProgressWindow(*browser);
    return browser;
  });
  // From here on, prompts have the main window as parent; the lock and install boxes above came
  // before it existed.
  prompter.setParent(&window);
  // Messages about set-aside files wait until the main window exists.
  for (const QString &text : installed.setAside)
    ctx.ShowMessageBox(6, text);
  TAbortBox abortBox(ctx.printJob, &window); // shows itself while a report prints
  window.setStartupCheck(&TSoStatu::RunCheck);
  window.setAboutFactory([](AppContext &c, QWidget *parent) { return std::make_unique<TAboutBox>(c, parent); });
  window.showMaximized();
  return app.exec();
}
