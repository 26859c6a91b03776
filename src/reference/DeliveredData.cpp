/*
 * Produces and installs the data the program ships with. That is three databases built from the
 * JSON sources, plus 72 point pictures in three styles and a chart background, all saved as BMP in
 * the Data subfolder. DeliveredFileNames lists the names GenerateDeliveredData writes.
 * InstallDeliveredData copies those names from the share folder it finds into a data folder,
 * without overwriting files already there. WriteContactSheets draws the same pictures onto PNG
 * sheets for viewing.
 */
#include "reference/DeliveredData.h"
#include "analysis/ChartSelection.h"

#include "reference/BalanceBackground.h"
#include "reference/DeliveredDatabases.h"
#include "reference/MeridianIllustration.h"
#include "reference/PointPicture.h"
#include "records/Database.h"
#include "base/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

namespace {

// Three styles times 24 slots gives 72 names, in style-then-slot order.
QStringList pictureNames() {
  QStringList names;
  for (int style = 1; style <= 3; ++style)
    for (int slot = 1; slot <= 24; ++slot)
      names << PictureFileName(style, slot);
  return names;
}

bool saveBmp(const QImage &img, const QString &path, QString *error) {
  // Written through a temporary file so a half-written picture never ships.
  QSaveFile f(path);
  // Pixels are converted to 24-bit RGB before BMP encoding. A failure to open, encode or commit
  // gives the same message.
  if (!f.open(QIODevice::WriteOnly) || !img.convertToFormat(QImage::Format_RGB888).save(&f, "BMP") ||
      !f.commit()) {
    if (error)
      *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

bool isUnder(const QString &path, const QString &dir) {
  // The added slash keeps a sibling such as /a/bc from counting as under /a/b.
  const QString d = QDir::cleanPath(dir) + u'/';
  return QDir::cleanPath(path).startsWith(d);
}

} // namespace

QString DeliveredPictureFolder() { return QStringLiteral("Data"); }

QStringList DeliveredFileNames() {
  QStringList names = {QStringLiteral("SoSpa_60.mdb"), QStringLiteral("sovaCn.mdb"), QStringLiteral("sovaMCn.mdb")};
  for (const QString &p : pictureNames())
    names << DeliveredPictureFolder() + u'/' + p;
  names << DeliveredPictureFolder() + u'/' + BalanceBackgroundFileName();
  return names;
}

bool GenerateDeliveredPictures(const QString &outDir, QString *error) {
  const QString dir = WithTrailingSlash(outDir) + DeliveredPictureFolder();
  if (!QDir().mkpath(dir)) {
    if (error)
      *error = QStringLiteral("cannot create %1").arg(dir);
    return false;
  }
  const MeridianModel model;
  for (int style = 1; style <= 3; ++style)
    for (int slot = 1; slot <= 24; ++slot)
      if (!saveBmp(DrawPointPicture(model, style, slot), dir + u'/' + PictureFileName(style, slot), error))
        return false;
  return saveBmp(DrawBalanceBackground(), dir + u'/' + BalanceBackgroundFileName(), error);
}

bool GenerateDeliveredData(const QString &sourceDir, const QString &outDir, QString *error) {
  if (!QDir().mkpath(outDir)) {
    if (error)
      *error = QStringLiteral("cannot create %1").arg(outDir);
    return false;
  }
  // The databases are written first. If they fail, no pictures are made, and error keeps that
  // first message.
  return WriteDeliveredDatabases(sourceDir, outDir, error) && GenerateDeliveredPictures(outDir, error);
}

QString DeliveredDataDir() {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QString buildData = QStringLiteral(SOVA_BUILD_DATADIR);
  const QString buildRoot = QFileInfo(buildData).dir().path(); // <build>/share -> <build>
  QStringList candidates;
  // The build data folder is tried first only when the program runs from inside the folder that
  // holds the build tree. Otherwise the installed locations come first. The first candidate
  // holding SoSpa_60.mdb wins, and if none does the result is an empty string.
  if (!appDir.isEmpty() && isUnder(appDir, QFileInfo(buildRoot).path()))
    candidates << buildData;
  if (!appDir.isEmpty())
    candidates << QDir::cleanPath(appDir + QStringLiteral("/../share/sova"));
  candidates << QStringLiteral(SOVA_INSTALL_DATADIR) << buildData;
  for (const QString &c : candidates)
    if (QFileInfo::exists(c + QStringLiteral("/SoSpa_60.mdb")))
      return c;
  return {};
}

InstallReport InstallDeliveredData(const QString &fromDir, const QString &dataFolder) {
  InstallReport report;
  const QString target = WithTrailingSlash(dataFolder);
  for (const QString &name : DeliveredFileNames()) {
    const int slash = name.indexOf(u'/');
    QString dir = target;
    QString file = name;
    if (slash > 0) {
      // The program has spelled the subfolder "Data" and "DATA": use what exists.
      const QString sub = QFileInfo(FindFileNoCase(target, name.left(slash))).fileName();
      dir = target + sub + u'/';
      file = name.mid(slash + 1);
    }
    // Only top-level files in Jet format are renamed. A taken name gets a counter, as in
    // base_Windows版_2.mdb, then _3. This runs before the existence check below so that the renamed
    // copy is replaced by ours. If the rename fails, the old file stays and nothing is copied over
    // it.
    if (FileExistsNoCase(dir, file) && slash < 0 &&
        DetectFileFormat(FindFileNoCase(dir, file)) == FileFormat::Jet) {
      // The Windows edition's copy, brought along with an old data folder:
      // kept under a clear name, and ours installed in its place.
      const QString found = FindFileNoCase(dir, file);
      const QString base = QFileInfo(found).completeBaseName();
      QString aside = base + QStringLiteral("_Windows版.mdb");
      for (int n = 2; QFileInfo::exists(dir + aside); ++n)
        aside = base + QStringLiteral("_Windows版_%1.mdb").arg(n);
      if (QFile::rename(found, dir + aside))
        report.setAside << QStringLiteral("数据目录中的 %1 是 Windows 版的 Access 数据库，本程序无法使用。"
                                          "它已改名为 %2 保留在数据目录中，并已安装本程序的 %1。")
                               .arg(QFileInfo(found).fileName(), aside);
    }
    // A file of the same name in any letter case is kept as it is and never overwritten.
    if (FileExistsNoCase(dir, file))
      continue;
    const QString from = WithTrailingSlash(fromDir) + name;
    if (!QFileInfo::exists(from)) {
      report.missing << name;
      continue;
    }
    if (!QDir().mkpath(dir) || !QFile::copy(from, dir + file)) {
      report.failed << name;
      continue;
    }
    // Installed copies must be writable like the user's own files.
    QFile::setPermissions(dir + file, QFile::permissions(dir + file) | QFileDevice::WriteOwner);
    report.copied << name;
  }
  return report;
}

InstallReport InstallDeliveredFiles(const QString &dataFolder) {
  const QString from = DeliveredDataDir();
  if (from.isEmpty()) {
    std::fprintf(stderr, "sova: the delivered data files were not found (looked for share/sova)\n");
    // With no source folder the report is empty: nothing is listed as copied, missing or failed.
    return {};
  }
  InstallReport r = InstallDeliveredData(from, dataFolder);
  for (const QString &f : r.missing + r.failed)
    std::fprintf(stderr, "sova: could not install %s into %s\n", f.toUtf8().constData(),
                 dataFolder.toUtf8().constData());
  return r;
}

QStringList WriteContactSheets(const QString &baseName, QString *error) {
  QStringList written;
  const MeridianModel model;
  const int cols = 6, gap = 8, labelH = 18;
  // Each cell holds one picture, an 18-pixel label above it and an 8-pixel gap. Six columns by
  // four rows hold the 24 slots.
  const QSize cell(kPointPictureSize.width() + gap, kPointPictureSize.height() + labelH + gap);
  for (int style = 1; style <= 3; ++style) {
    QImage sheet(cell.width() * cols + gap, cell.height() * 4 + gap, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    p.setFont(DeliveredPictureFont(12));
    for (int slot = 1; slot <= 24; ++slot) {
      const int i = slot - 1;
      // For example, slot 8 has i = 7, so it lands in column 1 of row 1.
      const QPoint at(gap + (i % cols) * cell.width(), gap + (i / cols) * cell.height());
      p.drawText(QRect(at, QSize(kPointPictureSize.width(), labelH)), Qt::AlignCenter,
                 QStringLiteral("%1  slot %2").arg(PictureFileName(style, slot)).arg(slot));
      p.drawImage(at + QPoint(0, labelH), DrawPointPicture(model, style, slot));
    }
    p.end();
    const QString file = QStringLiteral("%1-%2.png").arg(baseName).arg(style);
    if (!sheet.save(file)) {
      if (error)
        *error = QStringLiteral("cannot write %1").arg(file);
      return {};
    }
    written << file;
  }
  // The illustrations at full size, four to a sheet, then the chart background.
  const QSize ill = kMeridianIllustrationSize;
  // Parts 0 to 2 place meridians part*4+1 to part*4+4 two by two, covering 1 to 12. Part 3 holds
  // only the chart background. These sheets are numbered 4 to 7, after the three style sheets.
  for (int part = 0; part < 4; ++part) {
    QImage sheet = part < 3 ? QImage((ill.width() + gap) * 2 + gap, (ill.height() + gap) * 2 + gap, QImage::Format_RGB32)
                            : QImage(DrawBalanceBackground().size() + QSize(2 * gap, 2 * gap), QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    if (part < 3) {
      for (int k = 0; k < 4; ++k)
        p.drawImage(QPoint(gap + (k % 2) * (ill.width() + gap), gap + (k / 2) * (ill.height() + gap)),
                    DrawMeridianIllustration(model, part * 4 + k + 1));
    } else {
      p.drawImage(QPoint(gap, gap), DrawBalanceBackground());
    }
    p.end();
    const QString file = QStringLiteral("%1-%2.png").arg(baseName).arg(4 + part);
    // A failed save returns an empty list, even though earlier sheets are already on disk.
    if (!sheet.save(file)) {
      if (error)
        *error = QStringLiteral("cannot write %1").arg(file);
      return {};
    }
    written << file;
  }
  return written;
}
