#include "files/IniFile.h"

#include "files/AtomicFile.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "files/WholeFile.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace tarvelo {

namespace {

// A value is cut to what a read buffer of 2048 characters with its terminating null holds.
constexpr qsizetype MaxValueLength = 2047;

enum class LineKind { Other, Section, Entry };

// One line of the file as it stands on disk: its bytes without the line end, and the line end
// itself (CR LF, LF, CR, or nothing on a last line without one). Lines that a write does not
// touch are written back with exactly these bytes.
struct IniLine {
    QByteArray content;
    QByteArray eol;
    LineKind kind = LineKind::Other;
    QString name;  // the section name or the key, blanks trimmed
    QString value; // an entry's text after the first "=", blanks trimmed
};

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

void Classify(IniLine& line)
{
    const QString text = AnsiToText(line.content);
    const QStringView trimmed = TrimBlanks(text);
    line.kind = LineKind::Other;
    line.name.clear();
    line.value.clear();
    if (trimmed.startsWith(u'[')) {
        QStringView inner = trimmed.sliced(1);
        if (const qsizetype close = inner.indexOf(u']'); close >= 0)
            inner = inner.first(close);
        line.kind = LineKind::Section;
        line.name = TrimBlanks(inner).toString();
    } else if (const qsizetype eq = trimmed.indexOf(u'='); eq >= 0) {
        line.kind = LineKind::Entry;
        line.name = TrimBlanks(trimmed.first(eq)).toString();
        line.value = TrimBlanks(trimmed.sliced(eq + 1)).toString();
    }
}

// Splits the file at CR LF, LF and lone CR, so that files with any of these line ends read alike.
std::vector<IniLine> SplitLines(const QByteArray& bytes)
{
    // The settings are in the system code page, whatever the document being read declares.
    const AnsiCodePageScope systemCodePage(SystemCodePage());
    std::vector<IniLine> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype eolLength = 0;
        if (end < n)
            eolLength = (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ? 2 : 1;
        IniLine line;
        line.content = bytes.mid(start, end - start);
        line.eol = bytes.mid(end, eolLength);
        Classify(line);
        lines.push_back(std::move(line));
        start = end + eolLength;
    }
    return lines;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first section line named section, or -1.
qsizetype FindSection(const std::vector<IniLine>& lines, const QString& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section))
            return qsizetype(i);
    }
    return -1;
}

// Index of the first entry of key in the section that starts at sectionLine, or -1.
qsizetype FindEntry(const std::vector<IniLine>& lines, qsizetype sectionLine, const QString& key)
{
    for (std::size_t i = std::size_t(sectionLine) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section)
            break;
        if (lines[i].kind == LineKind::Entry && SameName(lines[i].name, key))
            return qsizetype(i);
    }
    return -1;
}

IniLine MakeLine(const QString& text)
{
    const AnsiCodePageScope systemCodePage(SystemCodePage());
    IniLine line;
    line.content = TextToAnsi(text);
    line.eol = QByteArrayLiteral("\r\n");
    Classify(line);
    return line;
}

void InsertLine(std::vector<IniLine>& lines, std::size_t at, IniLine line)
{
    // A last line without a line end gets one before anything follows it.
    if (at > 0 && lines[at - 1].eol.isEmpty())
        lines[at - 1].eol = QByteArrayLiteral("\r\n");
    lines.insert(lines.begin() + qsizetype(at), std::move(line));
}

void ApplyEntry(std::vector<IniLine>& lines, const IniEntry& entry)
{
    const AnsiCodePageScope systemCodePage(SystemCodePage());
    const QString entryText = entry.key + u'=' + entry.value;
    const qsizetype section = FindSection(lines, entry.section);
    if (section < 0) {
        InsertLine(lines, lines.size(), MakeLine(u'[' + entry.section + u']'));
        InsertLine(lines, lines.size(), MakeLine(entryText));
        return;
    }
    if (const qsizetype existing = FindEntry(lines, section, entry.key); existing >= 0) {
        IniLine& line = lines[std::size_t(existing)];
        line.content = TextToAnsi(entryText);
        Classify(line);
        return;
    }
    // Add after the section's last line that is not blank, so that blank lines separating it
    // from the next section stay where they are.
    std::size_t lastContent = std::size_t(section);
    for (std::size_t i = lastContent + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (!TrimBlanks(AnsiToText(lines[i].content)).isEmpty())
            lastContent = i;
    }
    InsertLine(lines, lastContent + 1, MakeLine(entryText));
}

QByteArray JoinLines(const std::vector<IniLine>& lines)
{
    QByteArray bytes;
    for (const IniLine& line : lines) {
        bytes += line.content;
        bytes += line.eol;
    }
    return bytes;
}

// The file's bytes; an empty text for a file that is not there; a failure when it is there but
// cannot be read (so that a write never replaces what it could not see). Opening never waits
// on a pipe, and only a regular file of at most IniFile::kMaxSize bytes is read.
WholeFileRead ReadExisting(const QString& fileName)
{
    WholeFileRead read = ReadWholeFile(fileName, IniFile::kMaxSize);
    if (!read && read.failure().missing())
        return QByteArray();
    return read;
}

QString FullPath(const QString& fileName)
{
    const QString absolute
        = QDir::isAbsolutePath(fileName) ? fileName : QDir::current().absoluteFilePath(fileName);
    return QDir::toNativeSeparators(absolute);
}

} // namespace

struct IniFile::Content {
    std::vector<IniLine> lines;
};

std::optional<ReadFailure> IniFile::Load()
{
    const WholeFileRead read = ReadExisting(fileName_);
    if (!read)
        return read.failure();
    auto content = std::make_shared<Content>();
    content->lines = SplitLines(read.bytes());
    loaded_ = std::move(content);
    return std::nullopt;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    std::vector<IniLine> read;
    if (!loaded_) {
        const WholeFileRead file = ReadExisting(fileName_);
        if (!file)
            return defaultValue;
        read = SplitLines(file.bytes());
    }
    const std::vector<IniLine>& lines = loaded_ ? loaded_->lines : read;
    const qsizetype sectionLine = FindSection(lines, section);
    if (sectionLine < 0)
        return defaultValue;
    const qsizetype entryLine = FindEntry(lines, sectionLine, key);
    if (entryLine < 0)
        return defaultValue;

    QString value = lines[std::size_t(entryLine)].value;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    value.truncate(MaxValueLength);
    return value;
}

void IniFile::WriteStrings(const QList<IniEntry>& entries)
{
    const auto failure
        = [this] { return SettingsNotSaved(FullPath(fileName_) + QStringLiteral(" に書き込めません")); };
    const WholeFileRead file = ReadExisting(fileName_);
    if (!file)
        throw failure();
    std::vector<IniLine> lines = SplitLines(file.bytes());
    for (const IniEntry& entry : entries)
        ApplyEntry(lines, entry);
    if (ReplaceFileContent(fileName_, JoinLines(lines)))
        throw failure();
}

} // namespace tarvelo
