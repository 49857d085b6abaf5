#include "common/CommonFunc.h"

#include "common/PathUtils.h"
#include "common/TextUtils.h"

namespace tarvelo {

QString ExtractFileNameOnly(const QString& fileName)
{
    // The extension is found after the last separator, so it is always the tail of the name.
    const QString ext = ExtractFileExt(fileName);
    const QString name = ExtractFileName(fileName);
    return name.left(name.size() - ext.size());
}

int DecodeNedan(const QString& source)
{
    QString kept;
    kept.reserve(source.size());
    for (const QChar c : source) {
        const char16_t unit = c.unicode();
        if (unit == u'-' || (unit >= u'0' && unit <= u'9'))
            kept.append(c);
    }
    return StrToIntDef(kept, 0);
}

int SearchPos(const QString& subStr, const QString& str, int startPos)
{
    if (startPos <= 0)
        return AnsiPos(subStr, str);

    // 0-based index of the first candidate: the unit after startPos, or after the whole
    // surrogate pair whose first half sits at startPos.
    const qsizetype length = str.size();
    qsizetype from = startPos;
    if (startPos <= length && str[startPos - 1].isHighSurrogate())
        ++from;
    if (from >= length || subStr.isEmpty())
        return 0;

    // The searched text ends at the first U+0000 at or after the start.
    QStringView searched(str);
    if (const qsizetype nul = searched.indexOf(QChar(u'\0'), from); nul >= 0)
        searched = searched.first(nul);
    if (from >= searched.size())
        return 0;

    const qsizetype found = searched.indexOf(QStringView(subStr), from, Qt::CaseSensitive);
    return found < 0 ? 0 : int(found + 1);
}

} // namespace tarvelo
