#include "LogExport.h"

#include "job/ShownText.h"
#include "text/Errors.h"

#include <QDir>
#include <QSaveFile>

namespace tarvelo::app {

bool IsHtmlFileName(const QString& fileName)
{
    return fileName.endsWith(u".htm", Qt::CaseInsensitive)
        || fileName.endsWith(u".html", Qt::CaseInsensitive);
}

QByteArray LogAsText(const QList<RunLogModel::Line>& lines)
{
    QString text;
    for (const RunLogModel::Line& line : lines)
        text += ShownText(line.text) + QStringLiteral("\r\n");
    return text.toUtf8();
}

QByteArray LogAsHtml(const QList<RunLogModel::Line>& lines)
{
    QString html
        = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                         "<title>Tarvelo のログ</title>\r\n</head>\r\n<body>\r\n<pre>\r\n");
    for (const RunLogModel::Line& line : lines) {
        const QString escaped = ShownText(line.text).toHtmlEscaped();
        if (line.error)
            html
                += QStringLiteral("<span style=\"color:#ff0000\">") + escaped + QStringLiteral("</span>\r\n");
        else
            html += escaped + QStringLiteral("\r\n");
    }
    html += QStringLiteral("</pre>\r\n</body>\r\n</html>\r\n");
    return html.toUtf8();
}

void SaveLogFile(const QString& fileName, const QList<RunLogModel::Line>& lines)
{
    QSaveFile file(fileName);
    const QByteArray bytes = IsHtmlFileName(fileName) ? LogAsHtml(lines) : LogAsText(lines);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace tarvelo::app
