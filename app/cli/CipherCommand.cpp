// sova-cli cipher encode|decode --key N [TEXT]: the key-string cipher on UTF-8
// text (GBK bytes inside). Without TEXT standard input is read; decode then
// takes it line by line, so a whole settings file can be piped in.
#include "cli/Commands.h"
#include "base/Cipher.h"

#include <QFile>

namespace {
// Reads all of standard input as UTF-8 and drops one final line ending. "\n" is removed first,
// then "\r", so "abc\r\n" becomes "abc". It returns an empty text when standard input cannot be
// opened.
QString readStandardInput() {
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly))
    return QString();
  QString text = QString::fromUtf8(in.readAll());
  if (text.endsWith(u'\n'))
    text.chop(1);
  if (text.endsWith(u'\r'))
    text.chop(1);
  return text;
}
} // namespace

// After the mode, it takes "--key N" or "--key=N" and at most one text that does not start with
// "--". A second text or any other option is a usage error. A repeated --key keeps the last
// number.
int RunCipherCommand(const QStringList &args) {
  const QString usage = QStringLiteral("usage: sova-cli cipher encode|decode --key N [TEXT]");
  if (args.isEmpty() || (args.first() != u"encode" && args.first() != u"decode"))
    return CliUsageError(usage);
  const bool encode = args.first() == u"encode";
  QStringList rest = args.mid(1);
  int key = 0;
  std::optional<QString> text;
  while (!rest.isEmpty()) {
    const QString a = rest.takeFirst();
    QString keyText;
    if (a == u"--key" && !rest.isEmpty())
      keyText = rest.takeFirst();
    else if (a.startsWith(u"--key="))
      keyText = a.mid(6);
    else if (!text && !a.startsWith(u"--"))
      text = a;
    else
      return CliUsageError(usage);
    if (!keyText.isNull()) {
      bool ok = false;
      key = keyText.toInt(&ok);
      // Keys 1 to 7 only; "0", "8" and "x" all end here with exit 2.
      if (!ok || key < 1 || key > 7)
        return CliUsageError(QStringLiteral("the key number must be 1 to 7"));
    }
  }
  // Still 0 only when no --key was given at all.
  if (key == 0)
    return CliUsageError(usage);
  const bool fromInput = !text.has_value();
  const QString input = fromInput ? readStandardInput() : *text;

  if (encode) {
    // Encoding treats the whole input as one text, even several lines from standard input.
    CliPrint(EncipherText(input, key) + u'\n');
    return 0;
  }
  // Only input read from standard input is split. Each line is trimmed, which also drops a "\r".
  // The first bad line stops the run with its 1-based number, and the output has one deciphered
  // line per input line.
  const QStringList lines = fromInput ? input.split(u'\n') : QStringList{input};
  QString out;
  for (int i = 0; i < lines.size(); ++i) {
    const std::optional<QString> plain = DecipherText(lines.at(i).trimmed(), key);
    if (!plain)
      return CliUsageError(lines.size() > 1
                               ? QStringLiteral("line %1 is not valid enciphered text").arg(i + 1)
                               : QStringLiteral("not valid enciphered text"));
    out += *plain + u'\n';
  }
  CliPrint(out);
  return 0;
}
