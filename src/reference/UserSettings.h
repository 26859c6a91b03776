#pragma once
// The values the user settings window edits: the four practice texts
// (settings lines 8 to 11) and the six custom functions (visibility, hint,
// program and parameter, lines 27 and 34 to 51).
#include "base/Settings.h"

#include <QString>
#include <array>

struct CustomFunctionFields {
  bool visible = false;
  QString hint, program, parameter;
};

struct UserSettingsFields {
  std::array<QString, 5> user;                     // [1..4]: user name 1, 2, user data 1, 2
  std::array<CustomFunctionFields, 7> functions;   // [1..6]
};

// A function is ticked only when its visibility character is "1" (the main
// window hides a button only for "0").
UserSettingsFields UserSettingsFromSettings(const Settings &s);
// The user texts as typed; the visibility as six "1"/"0"; hints, programs and
// parameters trimmed of blanks.
void ApplyUserSettings(const UserSettingsFields &fields, Settings &s);
