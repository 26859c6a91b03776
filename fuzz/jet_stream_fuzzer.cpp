// libFuzzer target for the program's side of the stream from the Jet reading
// process (records/JetReadProtocol.h): whatever a broken reader writes is
// decoded as JetChildSource decodes it, frame by frame. Built and run by
// `scripts/fuzz-jet stream`; never part of the normal build.
#include "records/JetReadProtocol.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *p = reinterpret_cast<const char *>(data);
  qsizetype at = 0;
  if (size >= size_t(kJetReadMagicSize) && memcmp(p, kJetReadMagic, kJetReadMagicSize) == 0)
    at = kJetReadMagicSize;
  qsizetype columns = 3;
  while (qsizetype(size) - at >= 5) {
    const char tag = p[at];
    const quint32 length = qFromLittleEndian<quint32>(p + at + 1);
    at += 5;
    if (length > kJetReadMaxFrame || qint64(length) > qint64(size) - at)
      break;
    const QByteArray payload(p + at, length);
    at += length;
    JetFrameReader in(payload);
    switch (tag) {
    case 'L': {
      QList<JetListedTable> tables;
      if (ParseJetListing(payload, &tables) && !tables.isEmpty())
        columns = tables.first().columns.size();
      break;
    }
    case 'E': (void)in.text(); break;
    case 'R': {
      const quint32 rows = in.u32();
      if (!in.ok() || rows == 0 || !in.rowsFit(rows, columns))
        break;
      QVariant v;
      for (quint32 r = 0; r < rows && in.ok(); ++r)
        for (qsizetype c = 0; c < columns; ++c)
          in.value(&v);
      break;
    }
    default: break;
    }
  }
  return 0;
}
