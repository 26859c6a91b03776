#pragma once
// The analysis report's print options: which sections print, colour, type size,
// the header margin and the subject data form. They are kept in the settings
// file as one line of 42 characters, position by position:
//    1 detailed data          2 measured data       3 bar chart
//    4 body energy analysis   5 single-meridian     6 diet advice
//    7 expert programmes      8 slope chart        11 treatment record
//   15 Ryodoraku texts       19 balance chart      26 E.C.I. chart
//   28 five-element chart    31 colour             32 small type
//   33 header margin         34 margin on the first page only
//   35 margin unit (0 cm, 1 inch)   36..38 margin in millimetres ("%3.0f")
//   39 report heading        40 subject data       41 compensated values
//   42 complete subject data
// Every other position is written as "0".
#include <QString>

// "011100000000000000000000000000100000201111"
extern const char kDefaultPrintOptionsText[];
inline constexpr int kPrintOptionsLength = 42;

enum class MarginUnit { Centimetres = 0, Inches = 1 };

struct PrintOptions {
  bool detailed = false;          // 1 "详细数据" (else "精简数据")
  bool measuredData = true;       // 2 "经络测量数据资料"
  bool barChart = true;           // 3 "经络虚实分析图-长条"
  bool bodyEnergy = true;         // 4 "身体能量状态分析"
  bool singleMeridian = false;    // 5 "单经络能量辨证"
  bool diet = false;              // 6 "养生食疗建议"
  bool expertProgrammes = false;  // 7 "专家疗程建议"
  bool slopeChart = false;        // 8 "经络虚实分析图-斜率曲线"
  bool treatmentRecord = false;   // 11 "处置记录"
  bool ryodoraku = false;         // 15 "良导络辨证"
  bool balanceChart = false;      // 19 "能量平衡分析图"
  bool compositionChart = false;  // 26 "能量组成指标分析图  - E.C.I."
  bool fiveElementChart = false;  // 28 "五行分析图 (整合)"
  bool colour = true;             // 31 "彩色" (else "单色")
  bool smallType = false;         // 32 "小型" (else "正常")
  bool headerMargin = false;      // 33 "页首空间"
  bool marginFirstPageOnly = false; // 34 "第一页" (else "每一页")
  MarginUnit marginUnit = MarginUnit::Centimetres; // 35
  double marginMm = 20;           // 36..38
  bool heading = true;            // 39 "报表抬头"
  bool subjectData = true;        // 40 "受测者资料"
  bool compensated = true;        // 41 "补偿後数据值"
  bool completeSubject = true;    // 42 "完整" (else "简易")

  bool operator==(const PrintOptions &) const = default;
};

// Reads a stored line. A line shorter than 42 characters, or with something
// other than a digit at a flag position, takes the default's character there;
// the margin is the integer at 36..38 (blanks allowed), 20 when it is not one.
PrintOptions ParsePrintOptions(const QString &text);
// The 42-character line; the margin written with "%3.0f" (" 20").
QString FormatPrintOptions(const PrintOptions &options);

// The header margin as the print page shows it: an LED text ("%3.1f" of
// centimetres or inches) and a stepper of whole millimetres (0..102) or tenths
// of an inch (0..40).
QString MarginDisplayText(double marginMm, MarginUnit unit);
int MarginStepperMaximum(MarginUnit unit);
int MarginStepperPosition(double marginMm, MarginUnit unit);
double MarginFromStepper(int position, MarginUnit unit);
