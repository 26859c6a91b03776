// Writes the program's icon into a hicolor icon theme folder, one PNG for
// each size: DIR/NxN/apps/ID.png.
//   sova-icongen DIR ID SIZE...
#include "base/ui/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: sova-icongen DIR ID SIZE...\n");
    return 2;
  }
  for (int i = 3; i < args.size(); ++i) {
    bool ok = false;
    const int size = args[i].toInt(&ok);
    if (!ok || size < 8 || size > 1024) {
      std::fprintf(stderr, "sova-icongen: bad size '%s'\n", qPrintable(args[i]));
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
    const QString file = folder + u'/' + args[2] + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !AppIconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "sova-icongen: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
