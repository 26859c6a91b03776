// The context's settings file operations (kept apart from the context's core).
#include "base/Clock.h"
#include "base/Context.h"
#include "base/SettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString Context::settingsFilePath() const {
  return SettingsFilePath(dataFolder);
}

// With no file, the defaults are written at once so the next start finds a file to read.
bool Context::LoadSettings() {
  if (QFileInfo::exists(settingsFilePath()))
    return ReadSettings();
  SetDefaultSettings();
  return WriteSettings();
}

bool Context::ReadSettings() {
  const QString path = settingsFilePath();
  // What an interrupted write may have left beside the file.
  const QFileInfo info(path);
  // The pattern is not anchored; the length check below keeps removal to names exactly seven
  // characters longer than the file's name, the dot and six letters or digits.
  const QRegularExpression leftover(QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}"),
                                    QRegularExpression::CaseInsensitiveOption);
  for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden))
    if (leftover.match(name).hasMatch() && name.size() == info.fileName().size() + 7)
      QFile::remove(info.dir().filePath(name));
  // Parsed with the current locale and today's date.
  const SettingsReadResult r = ::ReadSettings(settings, path, QLocale(), clock().now().date());
  // Applied before the result is checked, so the model follows the settings in memory whether the
  // read succeeded or not.
  applySettingsModes();
  if (!r.ok) {
    sound(3);
    ShowMessageBox(5, r.error + QStringLiteral("\n本次使用预设值。"));
    return false;
  }
  // A successful read can still have replaced single lines with defaults.
  if (!r.replacedLines.isEmpty()) {
    QStringList numbers;
    for (int n : r.replacedLines)
      numbers << QString::number(n);
    // Told once: the damaged file is kept aside and a repaired one written,
    // so the next start reads a sound file.
    const QString aside = path + QStringLiteral(".damaged-") +
                          clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString where;
    // When the copy fails, the message leaves out where the damaged file went.
    if (QFile::copy(path, aside))
      where = QStringLiteral("\n损坏的设定档已另存为 %1。").arg(QDir::toNativeSeparators(aside));
    // The repaired file is written even when the damaged one could not be kept aside.
    const SettingsWriteResult w = ::WriteSettings(settings, path, QLocale());
    sound(2);
    ShowMessageBox(5, QStringLiteral("设定档 %1 第 %2 行已损坏，这些行已改用预设值。")
                              .arg(QDir::toNativeSeparators(path), numbers.join(QStringLiteral("、"))) +
                          where +
                          (w.ok ? QStringLiteral("\n已写入修复后的设定档。")
                                : QStringLiteral("\n修复后的设定档未能写入：") + w.error));
  }
  // True even when the repaired file could not be written; that is only reported.
  return true;
}

bool Context::WriteSettings() {
  const SettingsWriteResult r = ::WriteSettings(settings, settingsFilePath(), QLocale());
  // Applied after every write, failed or not, as the settings in memory are unchanged.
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
