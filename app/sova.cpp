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
#include "shell/ui/AboutBox.h"
#include "shell/ui/AbortBox.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessagePrompter.h"
#include "shell/ui/SoStatu.h"

#include <QApplication>
#include <QRandomGenerator>
#include <memory>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // The application title; a display name would also be appended to every
  // window caption by the platform, so only the name is set.
  QApplication::setApplicationName(QStringLiteral("Kelvor So-10"));

  MessagePrompter prompter;
  AppContext ctx(nullptr, &prompter);
  ctx.dataFolder = ResolveDataFolder(QApplication::arguments());
  // As the installer would: put delivered files the data folder lacks in place.
  const InstallReport installed = InstallDeliveredFiles(ctx.dataFolder);
  prompter.setClock(&ctx.clock());

  // The instrument: the simulator with a demo operator, or the real one.
  std::unique_ptr<SimulatedInstrument> simulator;
  std::unique_ptr<HidapiController> hid;
  if (QApplication::arguments().contains(QStringLiteral("--simulate"))) {
    simulator = std::make_unique<SimulatedInstrument>(ctx.clock());
    simulator->setOperator(std::make_unique<DemoOperator>(QRandomGenerator::global()->generate()));
    // An instrument that drifted a little since its last calibration.
    simulator->setGainError(QRandomGenerator::global()->bounded(-60, 61) / 10.0);
    simulator->plugInto(ctx, false);
  } else {
    hid = std::make_unique<HidapiController>();
    ctx.link().setController(hid.get());
  }

  TSoForm window(ctx);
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
    return browser;
  });
  prompter.setParent(&window);
  for (const QString &text : installed.setAside)
    ctx.ShowMessageBox(6, text);
  TAbortBox abortBox(ctx.printJob, &window); // shows itself while a report prints
  window.setStartupCheck(&TSoStatu::RunCheck);
  window.setAboutFactory([](AppContext &c, QWidget *parent) { return std::make_unique<TAboutBox>(c, parent); });
  window.showMaximized();
  return app.exec();
}
