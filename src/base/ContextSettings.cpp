// The context's settings file operations (kept apart from the context's core).
#include "base/Clock.h"
#include "base/Context.h"
#include "base/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

QString Context::settingsFilePath() const {
  return SettingsFilePath(dataFolder);
}

bool Context::LoadSettings() {
  if (QFileInfo::exists(settingsFilePath()))
    return ReadSettings();
  SetDefaultSettings();
  return WriteSettings();
}

bool Context::ReadSettings() {
  const QString path = settingsFilePath();
  const SettingsReadResult r = ::ReadSettings(settings, path, QLocale(), clock().now().date());
  applySettingsModes();
  if (!r.ok) {
    sound(3);
    ShowMessageBox(5, r.error + QStringLiteral("\n本次使用预设值。"));
    return false;
  }
  if (!r.replacedLines.isEmpty()) {
    QStringList numbers;
    for (int n : r.replacedLines)
      numbers << QString::number(n);
    sound(2);
    ShowMessageBox(5, QStringLiteral("设定档 %1 第 %2 行已损坏，这些行已改用预设值。")
                          .arg(QDir::toNativeSeparators(path), numbers.join(QStringLiteral("、"))));
  }
  return true;
}

bool Context::WriteSettings() {
  const SettingsWriteResult r = ::WriteSettings(settings, settingsFilePath(), QLocale());
  applySettingsModes();
  if (!r.ok) {
    sound(3);
    ShowMessageBox(5, r.error + QStringLiteral("\n设定值未能储存。"));
  }
  return r.ok;
}

void Context::SetDefaultSettings() {
  ::SetDefaultSettings(settings, QLocale(), clock().now().date());
}

void Context::applySettingsModes() {
  ApplyOrderAndFactorModes(model, settings.OrderMode, settings.CustomOrder, settings.FactorMode,
                           settings.CustomFactor);
}
