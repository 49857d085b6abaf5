#pragma once
// Text and number primitives that Qt has no exact match for. Text is UTF-16 code units (QString);
// positions are 0-based and -1 means "not found". Every routine here is exact at its edges:
// callers rely on what an empty text, a clamped range or a NUL does.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace tarvelo {

// 0-based index of the first occurrence of needle in text at or after from, comparing code units
// exactly; -1 when there is none, and also for an empty needle (QStringView::indexOf would find
// an empty needle everywhere; an empty search setting must find nothing).
qsizetype IndexOf(QStringView needle, QStringView text, qsizetype from = 0);

// The first occurrence of needle after the character at index `at` (after its whole surrogate
// pair when `at` is the pair's first half), up to the first U+0000 from there on; -1 when there
// is none or needle is empty. A negative `at` searches the whole text, NUL and all.
qsizetype IndexAfterCharacter(QStringView needle, QStringView text, qsizetype at);

// count units from index `from`, clamped to the text: a negative start is taken as 0 with the
// count kept (QString::mid would shorten the count instead); a start past the end or a count of
// 0 or less gives the empty text.
QString ClampedMid(const QString& s, qsizetype from, qsizetype count);

// source with `before` replaced by `after`: the first occurrence, or every one from the left
// without overlapping, as QString::replace does for every one. Qt::CaseInsensitive compares the
// upper cases of letters unit by unit (each unit to one unit, so the places found are places in
// source; surrogates stay as they are), where QString folds case. An empty `before` leaves
// source unchanged. Made for the many short lines of a document: nothing is set up per call.
enum class Occurrences { First, Every };
QString Replaced(const QString& source, QStringView before, QStringView after, Qt::CaseSensitivity cs,
                 Occurrences which);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int HexDigitValue(char16_t c);

// A whole number in the form the settings file and the sheets use: blanks, an optional sign,
// then decimal digits or hexadecimal ones after $, x, X, 0x or 0X, and nothing else (the text is
// read only up to a U+0000). Decimal numbers must fit in an int; up to eight significant
// hexadecimal digits are the 32 bits of one. nullopt for anything else.
std::optional<int> ParseWholeNumber(QStringView text);
// The same for a caller that reports the failure: throws NotAWholeNumber("'…' は整数ではありません").
int WholeNumber(const QString& text);

// Keeps only "-" and ASCII digits of source and reads them as a whole number; 0 when that fails.
// A sheet's form number is read this way from the two characters before its closing bracket.
int IntFromDigitsAndMinus(const QString& source);

} // namespace tarvelo
