/*
 * Builds the delivered template, reference and programme databases from the content sources in
 * sourceDir. Both source sets load first, so a load error returns before any output is touched.
 * The template is recreated directly. The reference and programme databases each go through
 * writeDatabase, which fills a temporary ".new" file inside one transaction and renames it over
 * the target only when every step succeeded. The reference database is written first, and its
 * failure returns before the programme database is attempted.
 */
#include "reference/DeliveredDatabases.h"

#include "records/Database.h"
#include "records/DbTransaction.h"
#include "reference/DeliveredContent.h"
#include "reference/MeridianIllustration.h"
#include "base/Cipher.h"
#include "base/DataFolder.h"

#include <QBuffer>
#include <QFile>
#include <QUuid>

namespace {

// Encodes the image as PNG into an in-memory byte array for the DtGpM column.
QByteArray pngBytes(const QImage &img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

// Fills a fresh file next to the target and puts it in place only when
// complete, so an interrupted build never leaves a half-filled database.
template <typename Fill>
bool writeDatabase(const QString &path, DatabaseKind kind, Fill fill, QString *error) {
  // Clears any ".new" file left by an earlier run, so each build starts from a freshly created
  // file.
  const QString temp = path + QStringLiteral(".new");
  QFile::remove(temp);
  if (!CreateDatabaseFile(temp, kind, error))
    return false;
  // Gives each call its own connection name, since Qt replaces a connection that is added under a
  // name already in use.
  const QString conn = QStringLiteral("sova-datagen-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
  bool ok = false;
  {
    QSqlDatabase db = OpenDatabaseFile(temp, OpenMode::ReadWrite, conn, error);
    if (db.isValid()) {
      DbTransaction t(db);
      // Short-circuits in order: fill runs only after begin succeeds, and commit runs only if fill
      // returned true.
      ok = t.begin(error) && fill(db) && t.commit(error);
    }
  }
  CloseDatabaseConnection(conn);
  if (ok) {
    // QFile::rename does not overwrite an existing file, so the old target is removed first.
    QFile::remove(path);
    ok = QFile::rename(temp, path);
    if (!ok && error)
      *error = QStringLiteral("cannot replace %1").arg(path);
  }
  // After any failure only the temporary file is deleted.
  if (!ok)
    QFile::remove(temp);
  return ok;
}

} // namespace

bool WriteDeliveredDatabases(const QString &sourceDir, const QString &outDir, QString *error) {
  QList<ReferenceSource> topics;
  QList<ProgrammeSource> programmes;
  if (!LoadReferenceSources(sourceDir, &topics, error) || !LoadProgrammeSources(sourceDir, &programmes, error))
    return false;
  const QString dir = WithTrailingSlash(outDir);

  // The template is created in place by CreateTemplateDatabase, not through writeDatabase, so the
  // stale copy is removed first.
  const QString templ = dir + QLatin1String(DbFile::Template);
  QFile::remove(templ);
  if (!CreateTemplateDatabase(dir, error))
    return false;

  // One model serves every illustration drawn for the reference rows.
  const MeridianModel model;
  const bool reference = writeDatabase(
      dir + QLatin1String(DbFile::Reference), DatabaseKind::Reference,
      [&](QSqlDatabase &db) {
        for (const ReferenceSource &t : topics) {
          QVariantMap row{{QStringLiteral("MKEY"), t.MKEY}};
          // Each field named by SomtdbTextFields is enciphered with key 1. A field that the topic
          // lacks is stored as an enciphered empty string, because QMap::value returns an empty
          // QString.
          for (const QString &field : SomtdbTextFields())
            row.insert(field, EncipherText(t.texts.value(field), 1));
          // Only topics flagged with an illustration get a DtGpM value; the other rows leave that
          // column out.
          if (t.illustration)
            row.insert(QStringLiteral("DtGpM"), pngBytes(DrawMeridianIllustration(model, t.MKEY)));
          if (!InsertRow(db, QStringLiteral("SOMTDB"), row, error))
            return false;
        }
        return true;
      },
      error);
  if (!reference)
    return false;

  return writeDatabase(
      dir + QLatin1String(DbFile::Programme), DatabaseKind::Programme,
      [&](QSqlDatabase &db) {
        for (const ProgrammeSource &p : programmes) {
          const ProgrammeRecord &r = p.record;
          // ProScal and PrtFG are always written as false, whatever the source holds.
          QVariantMap row{{QStringLiteral("ProNo"), r.ProNo},     {QStringLiteral("ProName"), r.ProName},
                          {QStringLiteral("ProData"), r.ProData}, {QStringLiteral("ProScal"), false},
                          {QStringLiteral("ProFn"), r.ProFn},     {QStringLiteral("PrtFG"), false}};
          // ProHel is read at indices 1..5 into ProHel1..ProHel5; index 0 is not written.
          for (int k = 1; k <= 5; ++k)
            row.insert(QStringLiteral("ProHel%1").arg(k), r.ProHel[k]);
          if (!InsertRow(db, QStringLiteral("SoPro"), row, error))
            return false;
          // Each programme's condition rows go into SoPrDt right after its SoPro row, in the same
          // transaction.
          for (const ProgrammeCondition &c : p.conditions) {
            const QVariantMap cond{{QStringLiteral("ProNo"), c.ProNo},     {QStringLiteral("ProSubN"), c.ProSubN},
                                   {QStringLiteral("ProNote"), c.ProNote}, {QStringLiteral("ProAnd"), c.ProAnd},
                                   {QStringLiteral("ProCond"), c.ProCond}, {QStringLiteral("ProEng"), c.ProEng},
                                   {QStringLiteral("ProAGL"), c.ProAGL},   {QStringLiteral("ProAGH"), c.ProAGH},
                                   {QStringLiteral("ProFlg"), c.ProFlg},   {QStringLiteral("PrtFG"), false}};
            if (!InsertRow(db, QStringLiteral("SoPrDt"), cond, error))
              return false;
          }
        }
        return true;
      },
      error);
}
