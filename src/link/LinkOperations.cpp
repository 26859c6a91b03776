// The instrument's operations, built on SendCommand.
#include "link/HidController.h"
#include "link/Link.h"
#include "base/Context.h"
#include "base/Branding.h"

using namespace LinkProtocol;

namespace {
// Fallback for a reference that cannot be read in full, and the value older hardware always gets.
constexpr int kDefaultReference = 4060;

// Strips every leading and trailing character at or below U+0020, so NULs and other control
// characters go along with blanks; an all-padding string gives an empty result.
QString trimmedString(const QString &s) {
  // USB strings may come padded with NULs as well as blanks.
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20)
    ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20)
    --e;
  return s.mid(b, e - b);
}

// Only exactly two hexadecimal digits count; the -1 fallback lets a malformed pair fail the >= 0
// test, since a real byte is never negative.
bool isByte(const QString &digits) {
  return digits.size() == 2 && HexValue(digits, -1) >= 0;
}
} // namespace

// The result of SendCommand is not checked: a failed transaction leaves lastReply empty, which
// ProbeValue turns into 0.
int Link::ReadProbe() {
  SendCommand(QStringLiteral("D0000"));
  const QString reply = m_lastReply;
  if (reply == QLatin1String("Z0001")) {
    if (m_ctx)
      m_ctx->showBalloon(Branding::ProductTitle() + QStringLiteral(" Information"),
                         Branding::ProductTitle() + QStringLiteral(" 检测棒异常！请检查.."), TrayState::Error,
                         10000);
    m_probeFaultShown = true;
    return 1;
  }
  // The first good reply after a fault hides the balloon and clears the flag, so hideBalloon runs
  // once per fault episode.
  if (m_probeFaultShown) {
    if (m_ctx)
      m_ctx->hideBalloon();
    m_probeFaultShown = false;
  }
  return ProbeValue(reply);
}

QString Link::ReadRegister(int reg) {
  SendCommand(ReadRegisterCommand(reg));
  return RegisterDigits(m_lastReply);
}

// Anything but two characters, such as "" from a failed read or a single digit, gives the fallback
// without parsing.
int Link::RegisterValue(const QString &digits, int fallback) {
  return digits.size() == 2 ? HexValue(digits, fallback) : fallback;
}

void Link::WriteRegister(int reg, int byte) {
  SendCommand(WriteRegisterCommand(reg, byte));
}

void Link::ReadInstrumentInfo() {
  m_info.HardwareVersion = m_device ? trimmedString(m_device->indexedString(3)) : QString();
  m_info.NewerHardware = m_info.HardwareVersion == QLatin1String(kNewerHardware);

  QString serial;
  // A register that fails to read adds nothing, so the serial comes out shorter than twelve
  // digits.
  for (int reg = 0x00; reg <= 0x05; ++reg)
    serial += ReadRegister(reg);
  m_info.SerialNumber = serial;

  if (m_info.NewerHardware) {
    // Both bytes must be readable: one missing byte would shift the other
    // into a plausible but wrong reference.
    const auto reference = [this](int high, int low) {
      const QString h = ReadRegister(high);
      const QString l = ReadRegister(low);
      // High byte first: "0F" and "DC" join to "0FDC", which is 4060.
      return isByte(h) && isByte(l) ? HexValue(h + l, kDefaultReference) : kDefaultReference;
    };
    m_info.StandardReference = reference(0x0B, 0x0C);
    m_info.HighReference = reference(0x09, 0x0A);
  } else {
    m_info.StandardReference = kDefaultReference;
    m_info.HighReference = kDefaultReference;
  }
}

// Big-endian 24-bit count: 00, 01, 23 read as 0x000123 = 291; with increment 292 is written back
// as 00, 01, 24, and 0xFFFFFF wraps to 0.
int Link::ReadMeasurementCounter(bool increment) {
  const QString d6 = ReadRegister(0x06);
  const QString d7 = ReadRegister(0x07);
  const QString d8 = ReadRegister(0x08);
  const bool readable = isByte(d6) && isByte(d7) && isByte(d8);
  // Unreadable bytes count as 0 here, so a partial read still sets MeasurementCount; only the
  // write-back is skipped.
  const int count = (HexValue(d6, 0) << 16) | (HexValue(d7, 0) << 8) | HexValue(d8, 0);
  m_info.MeasurementCount = count;
  if (increment && readable) {
    const int next = (count + 1) & 0xFFFFFF;
    WriteRegister(0x06, (next >> 16) & 0xFF);
    WriteRegister(0x07, (next >> 8) & 0xFF);
    WriteRegister(0x08, next & 0xFF);
    m_info.MeasurementCount = next;
  }
  return m_info.MeasurementCount;
}

void Link::Sound(int n) {
  for (const QString &command : SoundCommands(n))
    SendCommand(command);
}

void Link::SendIdle() {
  SendCommand(QStringLiteral("X0000"));
}
