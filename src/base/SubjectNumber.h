#pragma once
// Subject numbers are the key of a clinic's records: one function decides
// whether two numbers name the same subject, and every lookup, duplicate
// check, locate, conversion and import goes through it.
//
// Two numbers are the same when their keys are equal. The key ignores leading
// and trailing blanks (ideographic ones too) and letter case with full Unicode
// case folding, so "Ａ1" and "ａ1", "É1" and "é1", "STRASSE" and "straße" are one
// number; canonically equivalent spellings (a precomposed "é" and "e" with a
// combining accent) are one number as well. Letter width is kept: "Ａ1" and "A1"
// are two numbers.
//
// The working database stores the key beside every number (column CustKey of
// SoCust and SoData, records/DbSchema.h), so lookups are indexed and the files
// stay readable by standard SQLite tools.
#include <QString>

// Characters a subject number may have.
inline constexpr int kSubjectNumberLength = 15;

QString SubjectNumberKey(const QString &number);
bool SameSubjectNumber(const QString &a, const QString &b);
// Whether number begins with prefix as numbers compare (the list's search).
bool SubjectNumberStartsWith(const QString &number, const QString &prefix);

// The n-th new spelling (n >= 2) for a number that collides with another:
// "A1~2", "A1~3", ...; the stem is shortened so that the result keeps to
// kSubjectNumberLength characters. The caller tries n = 2, 3, ... until the
// result's key is free.
QString RenamedSubjectNumber(const QString &number, int n);
