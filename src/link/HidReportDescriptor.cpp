/*
 * Walks a HID report descriptor item by item. For input, output and feature reports it works out
 * the longest report in bytes plus one byte for the report ID, and it notes whether the descriptor
 * numbers its reports.
 */
#include "link/HidReportDescriptor.h"

#include <climits>

#include <map>
#include <vector>

namespace {
struct Globals {
  quint32 reportSize = 0;
  quint32 reportCount = 0;
  quint32 reportId = 0;
};
} // namespace

HidReportLengths ParseReportDescriptor(const QByteArray &d) {
  // Bits per report ID for each main item kind (0 input, 1 output, 2 feature).
  std::map<quint32, quint64> bits[3];
  Globals g;
  std::vector<Globals> stack;
  HidReportLengths out;

  qsizetype i = 0;
  while (i < d.size()) {
    const quint8 prefix = quint8(d[i]);
    // Long items are skipped whole; their data size is in the byte after the prefix.
    if (prefix == 0xFE) { // long item: size, tag, data
      if (i + 1 >= d.size())
        break;
      i += 3 + quint8(d[i + 1]);
      continue;
    }
    // In a short item's prefix, the low two bits give the data size (3 means 4 bytes), bits 2 and
    // 3 give the type and bits 4 to 7 the tag; the data is little-endian.
    const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (i + 1 + size > d.size())
      break; // truncated descriptor: keep what was read
    quint32 value = 0;
    for (int k = 0; k < size; ++k)
      value |= quint32(quint8(d[i + 1 + k])) << (8 * k);
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;
    if (type == 1) { // global
      // Global tags 7 to 11 are Report Size, Report ID, Report Count, Push and Pop; a Pop with
      // nothing pushed is ignored.
      switch (tag) {
      case 7: g.reportSize = value; break;
      case 8:
        g.reportId = value;
        out.numbered = true;
        break;
      case 9: g.reportCount = value; break;
      case 10: stack.push_back(g); break;
      case 11:
        if (!stack.empty()) {
          g = stack.back();
          stack.pop_back();
        }
        break;
      default: break;
      }
    } else if (type == 0) { // main
      int kind = -1;
      if (tag == 8)
        kind = 0;
      else if (tag == 9)
        kind = 1;
      else if (tag == 11)
        kind = 2;
      // Main tags 8, 9 and 11 are Input, Output and Feature; each adds size times count bits to
      // the total of the current report ID.
      if (kind >= 0)
        bits[kind][g.reportId] += quint64(g.reportSize) * g.reportCount;
    }
    i += 1 + size;
  }

  int *lengths[3] = {&out.input, &out.output, &out.feature};
  for (int kind = 0; kind < 3; ++kind) {
    quint64 longest = 0;
    // Example: size 8 and count 64 give 512 bits, which is 64 bytes and a length of 65. The +1 is
    // added whether or not reports are numbered, and a kind with no bits gets 0.
    for (const auto &[id, n] : bits[kind])
      longest = qMax(longest, (n + 7) / 8);
    // Saturated, so a hostile descriptor reads as "too long", never as negative.
    *lengths[kind] = longest > 0 ? int(qMin<quint64>(longest + 1, INT_MAX)) : 0;
  }
  return out;
}
