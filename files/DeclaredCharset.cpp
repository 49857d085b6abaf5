/*
 * Searches the start of a document's raw bytes for meta tags and turns the first non-empty charset
 * value into a kind plus the label as written. Each tag's bytes are cut out and passed to a helper
 * that extracts the value, which is then matched against known names. Nothing is kept between
 * calls.
 */
#include "files/DeclaredCharset.h"

#include <array>

namespace tarvelo {

namespace {

// Changes ASCII letters only, so bytes of 0x80 and above pass through whatever the locale.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether text holds word (lower case) at at, letters of either case.
bool WordAt(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i])
            return false;
    }
    return true;
}

qsizetype FindWord(QByteArrayView text, qsizetype from, QByteArrayView word)
{
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        if (WordAt(text, at, word))
            return at;
    }
    return -1;
}

// The value of "charset=" within one meta tag, or an empty label when the tag has none or its
// value is cut off by the end of what is looked at.
QByteArray CharsetInTag(QByteArrayView tag, bool tagComplete)
{
    for (qsizetype at = FindWord(tag, 0, "charset"); at >= 0; at = FindWord(tag, at + 1, "charset")) {
        qsizetype i = at + 7;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        // The word without an equals sign, as in name="charset", is no declaration, so the search
        // goes on behind it.
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\''))
            ++i;
        const qsizetype start = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '"' && tag[i] != '\'' && tag[i] != ';'
               && tag[i] != '/' && tag[i] != '>')
            ++i;
        // A value that runs up to the cut may be only part of a name: shift_jis cut to shift would
        // come out as Unsupported.
        if (i == tag.size() && !tagComplete)
            return {};
        return tag.sliced(start, i - start).toByteArray();
    }
    return {};
}

DeclaredCharsetKind KindOf(const QByteArray& label)
{
    static constexpr std::array<QByteArrayView, 7> kShiftJis
        = {"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "cp932", "ms_kanji"};
    const QByteArray lower = label.toLower();
    for (const QByteArrayView name : kShiftJis) {
        if (lower == name)
            return DeclaredCharsetKind::ShiftJis;
    }
    if (lower == "utf-8" || lower == "utf8")
        return DeclaredCharsetKind::Utf8;
    return DeclaredCharsetKind::Unsupported;
}

} // namespace

DeclaredCharset FindDeclaredCharset(QByteArrayView head)
{
    head = head.first(qMin(head.size(), kCharsetDeclarationReach));
    for (qsizetype at = FindWord(head, 0, "<meta"); at >= 0; at = FindWord(head, at + 5, "<meta")) {
        // "<meta" followed by a blank or "/": not "<metadata".
        if (at + 5 < head.size() && !IsSpace(head[at + 5]) && head[at + 5] != '/')
            continue;
        qsizetype end = head.indexOf('>', at);
        const bool complete = end >= 0;
        if (!complete)
            end = head.size();
        // The match covers all five bytes of "<meta", none of them '>', so end is at least at + 5
        // and the length is never negative.
        const QByteArray label = CharsetInTag(head.sliced(at + 5, end - at - 5), complete);
        // An empty value, as in charset="", does not end the search: a later meta tag can still
        // decide.
        if (!label.isEmpty())
            return {KindOf(label), label};
    }
    return {};
}

} // namespace tarvelo
