/*
 * Converts between UTF-8 and GBK with iconv, writing '?' for each character that cannot be
 * converted and carrying on. Empty input gives empty output.
 */
#include "base/Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace {
QByteArray convert(const char *to, const char *from, const QByteArray &in) {
  if (in.isEmpty())
    return {};
  iconv_t cd = iconv_open(to, from);
  // When iconv cannot open the conversion, the input bytes are returned unchanged.
  if (cd == iconv_t(-1))
    return in;
  QByteArray out;
  // Four bytes per input byte plus 16 leaves room for the output; E2BIG and any other error end
  // the loop, keeping what was written so far.
  out.resize(in.size() * 4 + 16);
  char *src = const_cast<char *>(in.constData());
  size_t srcLeft = size_t(in.size());
  char *dst = out.data();
  size_t dstLeft = size_t(out.size());
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
      // EINVAL, an incomplete sequence at the end of the input, is handled like an invalid one.
      if (errno == EILSEQ || errno == EINVAL) {
        // An unmappable character becomes '?' and conversion goes on.
        if (dstLeft == 0)
          break;
        *dst++ = '?';
        --dstLeft;
        // Skip one UTF-8 sequence or one byte of GBK.
        size_t skip = 1;
        if (qstrcmp(from, "UTF-8") == 0) {
          const unsigned char c = static_cast<unsigned char>(*src);
          // Skips as many bytes as a UTF-8 lead byte announces: 0xE4 gives 3; a stray continuation
          // byte gives 1.
          skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        }
        skip = qMin(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
      } else {
        break;
      }
    }
  }
  // Trims the buffer to the bytes actually written.
  out.resize(out.size() - int(dstLeft));
  iconv_close(cd);
  return out;
}
} // namespace

QByteArray ToGbk(const QString &text) { return convert("GBK", "UTF-8", text.toUtf8()); }

QString FromGbk(const QByteArray &bytes) { return QString::fromUtf8(convert("UTF-8", "GBK", bytes)); }
