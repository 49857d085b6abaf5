#include "job/LinkFix.h"

#include "files/NameSpelling.h"
#include "files/PathUtils.h"
#include "job/BillJob.h"
#include "job/LinkCheck.h"
#include "job/LinkTextCache.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/UrlDecode.h"
#include "web/LinkText.h"

#include <QScopeGuard>
#include <algorithm>

namespace tarvelo {

namespace {

constexpr QChar kFullWidthSpace = u'\u3000';

bool IsName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u"..";
}

QString ToNativeSeparators(QString path)
{
    if (kPathSeparator != u'/')
        path.replace(u'/', kPathSeparator);
    return path;
}

std::optional<QString> Decoded(const QString& written)
{
    try {
        return DecodeLink(written);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// A name as written, spelled as the name on disk: each character written as itself that differs
// from the disk's only in case takes the disk's; percent escapes stay as they are. nullopt when an
// escaped part would have to change, or the result would not read as the name on disk.
std::optional<QString> Respelled(const QString& written, const QString& onDisk)
{
    QString out;
    qsizetype d = 0;
    for (qsizetype i = 0; i < written.size();) {
        if (written[i] == u'%') {
            // A run of escapes is decoded whole: its bytes may make one character together.
            qsizetype end = i;
            while (end < written.size() && written[end] == u'%')
                end += end + 1 < written.size() && written[end + 1] == u'%' ? 2 : 3;
            end = std::min(end, written.size());
            const QString escaped = written.sliced(i, end - i);
            const std::optional<QString> decoded = Decoded(escaped);
            if (!decoded || !QStringView(onDisk).sliced(d).startsWith(*decoded))
                return std::nullopt;
            out += escaped;
            d += decoded->size();
            i = end;
            continue;
        }
        if (d >= onDisk.size())
            return std::nullopt;
        const QChar read = written[i] == u'+' ? QChar(u' ') : written[i];
        if (read == onDisk[d])
            out += written[i];
        else if (read.toUpper() == onDisk[d].toUpper())
            out += onDisk[d];
        else
            return std::nullopt;
        ++d;
        ++i;
    }
    if (d != onDisk.size() || Decoded(out) != onDisk)
        return std::nullopt;
    return out;
}

// Whether the document's encoding holds the text as it is.
bool EncodingHolds(DocumentEncoding encoding, const QString& text)
{
    if (IsUtf8(encoding))
        return QString::fromUtf8(text.toUtf8()) == text;
    return AnsiRoundTrip(text) == text;
}

QByteArray Encoded(DocumentEncoding encoding, QStringView text)
{
    return IsUtf8(encoding) ? text.toUtf8() : TextToAnsi(text);
}

// Whether bytes decode to exactly the text.
bool DecodesTo(DocumentEncoding encoding, QByteArrayView bytes, QStringView text)
{
    if (IsUtf8(encoding)) {
        const std::optional<QString> decoded = DecodeUtf8Strict(bytes);
        return decoded && *decoded == text;
    }
    const AnsiDecoded decoded = AnsiDecode(bytes);
    return decoded.valid && decoded.text == text;
}

} // namespace

// The names of a link's path as written, each decoded on its own.
struct LinkFixer::WrittenPath {
    QStringList written;
    QStringList decoded;
    bool backslash = false; // "\" separates some of them
};

// Splits the part of a link before its query or fragment at "/" and "\". nullopt when a name
// cannot be decoded on its own, or decodes to a separator, "?" or "#": its names would then not be
// the ones the check reads.
std::optional<LinkFixer::WrittenPath> LinkFixer::SplitPath(QStringView path)
{
    WrittenPath names;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/' && path[i] != u'\\')
            continue;
        if (i < path.size() && path[i] == u'\\')
            names.backslash = true;
        const QString name = path.sliced(start, i - start).toString();
        const std::optional<QString> decoded = Decoded(name);
        if (!decoded || decoded->contains(u'/') || decoded->contains(u'\\') || decoded->contains(u'?')
            || decoded->contains(u'#'))
            return std::nullopt;
        names.written.append(name);
        names.decoded.append(*decoded);
        start = i + 1;
    }
    return names;
}

LinkFixer::LinkFixer(BillJob& job, DocumentEncoding encoding)
    : job_(job)
    , encoding_(encoding)
    , ownFolder_(job.document.folder.isEmpty() ? QString() : FileNamePart(job.document.folder.chopped(1)))
{
}

std::optional<LinkFix> LinkFixer::Find(const QString& line)
{
    if (job_.host.StopRequested())
        return std::nullopt;
    const std::optional<QStringView> value = FirstHrefView(line);
    if (!value || value->isEmpty())
        return std::nullopt;
    // The link less the blanks around it, which a browser drops.
    qsizetype start = 0;
    qsizetype end = value->size();
    while (start < end && (*value)[start].unicode() <= 0x20)
        ++start;
    while (end > start && (*value)[end - 1].unicode() <= 0x20)
        --end;
    const QStringView link = value->sliced(start, end - start);
    qsizetype pathEnd = 0;
    while (pathEnd < link.size() && link[pathEnd] != u'?' && link[pathEnd] != u'#')
        ++pathEnd;
    // The part that names the file must hold nothing that a browser reads otherwise (a character
    // reference, a tab or line break inside), so that the names written are the names read.
    const QStringView pathPart = link.first(pathEnd);
    if (pathPart.isEmpty() || pathPart.contains(u'&') || pathPart.contains(u'\t') || pathPart.contains(u'\n')
        || pathPart.contains(u'\r'))
        return std::nullopt;

    const LinkReading& reading = ReadDocumentLink(*value, job_);
    // A reading too long to be kept for later lines goes with the search for a fix.
    const auto forgetUnkept = qScopeGuard([this] { job_.caches.linkTexts.ForgetUnkept(); });
    const LinkReading::Kind kind = reading.kind;
    if (kind != LinkReading::Kind::Local && kind != LinkReading::Kind::LocalDisk)
        return std::nullopt;
    // A local link written with "/" whose file the check found as linked has nothing to fix.
    if (kind == LinkReading::Kind::Local && !pathPart.contains(u'\\')
        && reading.documentAnswer.files == job_.caches.existence.generation()
        && !reading.documentAnswer.respelled)
        return std::nullopt;
    // A local link whose target names no file a file system can hold (documentTarget null, see
    // below) is fixed only for its "\": without one there is nothing to fix, and its names are not
    // copied out of a link that may be as long as its line.
    if (kind == LinkReading::Kind::Local && reading.documentTarget.isNull() && !pathPart.contains(u'\\'))
        return std::nullopt;
    const QString readPath = reading.path;
    const QString target = reading.documentTarget;
    QString reached = target;

    const std::optional<WrittenPath> path = SplitPath(pathPart);
    if (!path)
        return std::nullopt;
    QStringList names = path->written;
    bool changed = false;
    if (kind == LinkReading::Kind::Local) {
        if (path->decoded.join(u'/') != readPath)
            return std::nullopt;
        // A target that names no file a file system can hold is not made whole by the check
        // (documentTarget null): it has no other spelling, and is made whole for the fix's test.
        changed = (!target.isNull() && RespellCase(*path, target, names, reached)) || path->backslash;
        if (changed && reached.isNull())
            reached = DocumentLinkTarget(reading, job_);
    } else {
        changed = TailBesideDocument(*path, names, reached);
    }
    if (!changed)
        return std::nullopt;

    LinkFix fix;
    fix.at = value->data() - line.constData();
    fix.written = value->toString();
    fix.fixed = value->first(start).toString();
    fix.fixed.append(names.join(u'/')).append(link.sliced(pathEnd)).append(value->sliced(end));
    if (!ReadsAs(fix.fixed, reached) || !EncodingHolds(encoding_, fix.fixed))
        return std::nullopt;
    fix.line = line.left(fix.at);
    fix.line.append(fix.fixed).append(QStringView(line).sliced(fix.at + value->size()));
    if (FirstHrefView(fix.line) != QStringView(fix.fixed))
        return std::nullopt;
    fix.target = DisplayPath(reached);
    return fix;
}

// The names of a local link spelled as on disk, when its file exists only with other case and
// each name that differs matches exactly one name of its folder. names: the names as written, to
// be respelled; reached: the file then reached.
bool LinkFixer::RespellCase(const WrittenPath& path, const QString& target, QStringList& names,
                            QString& reached)
{
    // Where names differ by case, a file found as linked is spelled as linked.
    if (!kFileNamesIgnoreCase && job_.caches.existence.FileExists(target))
        return false;
    const QString base = NameLookupBase(target, job_.document.folder);
    if (base.isEmpty())
        return false;
    const QString relative = target.sliced(base.size());
    const std::optional<QString> spelled = job_.caches.spellings.UniqueSpellingOnDisk(base, relative);
    if (!spelled || *spelled == relative)
        return false;
    const QString file = base + *spelled;
    if (!job_.caches.existence.FileExists(file) || file.contains(kFullWidthSpace))
        return false;

    // The link's names that stay in the path once "." and ".." are resolved, in order: the last
    // of them are the names on disk after base.
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < path.decoded.size(); ++i) {
        const QString& name = path.decoded[i];
        if (name.isEmpty())
            return false; // a rooted link, or a doubled separator: not read name by name here
        if (name == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (name != u".") {
            kept.append(i);
        }
    }
    const QStringList disk = spelled->split(kPathSeparator);
    if (disk.size() > kept.size() || !std::all_of(disk.cbegin(), disk.cend(), IsName))
        return false;
    QStringList respelled = names;
    for (qsizetype d = disk.size(), k = kept.size(); d-- > 0;) {
        const qsizetype at = kept[--k];
        if (path.decoded[at] == disk[d])
            continue;
        const std::optional<QString> name = Respelled(names[at], disk[d]);
        if (!name)
            return false;
        respelled[at] = *name;
    }
    names = respelled;
    reached = file;
    return true;
}

// A link to the clerk's own disk made the relative link of what follows the document's own
// folder in it, when exactly one such tail names a file beside the document, spelled as on disk.
bool LinkFixer::TailBesideDocument(const WrittenPath& path, QStringList& names, QString& reached)
{
    if (ownFolder_.isEmpty())
        return false;
    const QString ownFolder = NameIgnoringCase(ownFolder_); // the clerk's disk tells no case apart
    std::optional<qsizetype> found;
    QString foundFile;
    for (qsizetype i = 0; i + 1 < path.decoded.size(); ++i) {
        if (NameIgnoringCase(path.decoded[i]) != ownFolder)
            continue;
        const QStringList tail = path.decoded.sliced(i + 1);
        if (!std::all_of(tail.cbegin(), tail.cend(), IsName))
            continue;
        const QString relative = tail.join(kPathSeparator);
        if (!MayBeOnDisk(relative))
            continue;
        const QString file = job_.document.folder + relative;
        if (!job_.caches.existence.FileExists(file))
            continue;
        if (kFileNamesIgnoreCase
            && job_.caches.spellings.SpellingOnDisk(job_.document.folder, relative) != relative)
            continue; // found only by ignoring case: no other guess is made
        if (found)
            return false; // two tails name files: which one was meant is not certain
        found = i;
        foundFile = file;
    }
    if (!found || foundFile.contains(kFullWidthSpace))
        return false;
    names = path.written.sliced(*found + 1);
    reached = foundFile;
    return true;
}

// Whether a link's attribute text is read by the check as a local link to the file.
bool LinkFixer::ReadsAs(const QString& value, const QString& file) const
{
    const std::optional<QString> decoded = Decoded(LinkInAttribute(value));
    if (!decoded || decoded->isEmpty() || decoded->startsWith(u'#') || IsWebLink(*decoded)
        || IsLocalDiskLink(*decoded) || HasOtherUrlScheme(*decoded))
        return false;
    return WithoutDotSegments(ToNativeSeparators(job_.document.folder + LocalLinkPath(*decoded)),
                              kPathSeparator)
        == file;
}

std::optional<QByteArray> FixedLineBytes(QByteArrayView keptBytes, const LinkFix& fix,
                                         DocumentEncoding encoding)
{
    const QStringView before = QStringView(fix.line).first(fix.at);
    const qsizetype beforeSize = Encoded(encoding, before).size();
    const qsizetype linkSize = Encoded(encoding, fix.written).size();
    if (beforeSize + linkSize > keptBytes.size() || !DecodesTo(encoding, keptBytes.first(beforeSize), before)
        || !DecodesTo(encoding, keptBytes.sliced(beforeSize, linkSize), fix.written))
        return std::nullopt;
    const QByteArray fixed = Encoded(encoding, fix.fixed);
    QByteArray bytes;
    bytes.reserve(keptBytes.size() - linkSize + fixed.size());
    bytes.append(keptBytes.first(beforeSize)).append(fixed).append(keptBytes.sliced(beforeSize + linkSize));
    return bytes;
}

} // namespace tarvelo
