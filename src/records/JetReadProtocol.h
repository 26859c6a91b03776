#pragma once
// The stream between the Jet reading process (app/sova-jetread.cpp) and
// JetChildSource: a magic, then tagged frames in QDataStream form.
#include <QDataStream>

inline constexpr char kJetReadMagic[] = "SOVAJET1";
inline constexpr QDataStream::Version kJetReadStreamVersion = QDataStream::Qt_6_0;
