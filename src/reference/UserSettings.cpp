/*
 * Converts between the stored Settings and the window's field struct, both indexed from 1 so slot
 * 0 stays empty; the visibility string is read one character per function and rebuilt from six
 * flags.
 */
#include "reference/UserSettings.h"

UserSettingsFields UserSettingsFromSettings(const Settings &s) {
  UserSettingsFields f;
  f.user[1] = s.UserName1;
  f.user[2] = s.UserName2;
  f.user[3] = s.UserData1;
  f.user[4] = s.UserData2;
  for (int k = 1; k <= 6; ++k) {
    CustomFunctionFields &fn = f.functions[k];
    // A missing character counts as hidden: with "10", function 1 is ticked and functions 2 to 6
    // are not.
    fn.visible = k <= s.FunctionVisibility.size() && s.FunctionVisibility.at(k - 1) == u'1';
    fn.hint = s.FunctionHint[k];
    fn.program = s.FunctionProgram[k];
    fn.parameter = s.FunctionParameter[k];
  }
  return f;
}

void ApplyUserSettings(const UserSettingsFields &f, Settings &s) {
  s.UserName1 = f.user[1];
  s.UserName2 = f.user[2];
  s.UserData1 = f.user[3];
  s.UserData2 = f.user[4];
  QString visibility;
  for (int k = 1; k <= 6; ++k) {
    const CustomFunctionFields &fn = f.functions[k];
    visibility += fn.visible ? u'1' : u'0';
    s.FunctionHint[k] = fn.hint.trimmed();
    s.FunctionProgram[k] = fn.program.trimmed();
    s.FunctionParameter[k] = fn.parameter.trimmed();
  }
  s.FunctionVisibility = visibility;
}
