#pragma once
// Text and number primitives. Text is UTF-16 code units (QString); positions are
// 1-based and 0 means "not found". Every routine here is exact at its edges:
// callers rely on what an empty text, a clamped range or a NUL does.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <variant>
#include <vector>

namespace tarvelo {

// First occurrence of subStr in str, comparing code units exactly. 0 when either is empty.
int Pos(QStringView subStr, QStringView str);
// Same contract as Pos: a plain code-unit search, no locale or folding.
int AnsiPos(QStringView subStr, QStringView str);

// count code units from index (1-based), clamped: index < 1 is taken as 1 with count kept;
// index past the end or count <= 0 gives the empty text. Never fails.
QString Copy(const QString& s, int index, int count);

enum ReplaceFlag : unsigned { rfReplaceAll = 1u, rfIgnoreCase = 2u };
using ReplaceFlags = unsigned;

// Replaces the first (or, with rfReplaceAll, every) occurrence, left to right, not
// overlapping; with rfIgnoreCase the search runs on length-preserving upper-case copies.
// An empty oldPattern leaves source unchanged.
QString StringReplace(const QString& source, QStringView oldPattern, QStringView newPattern, ReplaceFlags flags);

// Format with the directives %d, %.2d and %s, filled in order.
using FormatArg = std::variant<int, QString>;
QString Format(const QString& templ, const std::vector<FormatArg>& args);

QString IntToStr(int value);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int HexDigitValue(char16_t c);

// Strict conversion: blanks, optional sign, decimal digits or $/x/X/0x/0X hex digits, end.
// Reads only up to a U+0000. Throws EConvertError("'%s' は整数ではありません").
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int defaultValue);

// Keeps only "-" and ASCII digits of source and converts them; 0 when that fails. A sheet's
// form number is read this way from the two characters before its closing bracket.
int IntFromDigitsAndMinus(const QString& source);

// Search that begins after startPos (after the whole surrogate pair when startPos is its first
// half); startPos <= 0 searches the whole text. Stops at the first U+0000. Result is a position
// in the whole of str, or 0.
int SearchPos(const QString& subStr, const QString& str, int startPos);

} // namespace tarvelo
