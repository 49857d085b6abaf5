#pragma once
// Fixes, in the document's own lines, the links that work on the clerk's PC and break once
// published, where the fix is certain. Three kinds, made together on one link:
//   - letter case: a local link whose file exists only with other upper/lower case gets each
//     name as it is spelled on disk, when that name is the same ignoring case as exactly one name
//     of its folder ("shiryou/Setsumei.htm" becomes "shiryou/setsumei.htm");
//   - "\" written as a folder separator becomes "/" ("shiryou\setsumei.htm");
//   - a link to the clerk's own disk (file:, a drive letter, a share, a path into the user's
//     folders) that passes through a folder named like the document's own folder becomes the
//     relative link of what follows that folder, when that names a file beside the document
//     ("file:///C:/Users/a/Desktop/r05-6gatsu/shiryou/setsumei.htm" in a document in r05-6gatsu
//     becomes "shiryou/setsumei.htm"); where the folder is passed more than once, exactly one of
//     the tails must name a file.
// Nothing else is guessed. Only the link's text changes: percent escapes and every other character
// stay as written, and so do the query and fragment. Left as they are (the check reports them as
// before): a file whose path holds a full-width space, a name that two names on disk could be, a
// tail that names no file (or a folder), a fixed link that the document's encoding cannot hold.

#include "files/DocumentEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvelo {

struct BillJob;

// The fix of the link of one line.
struct LinkFix {
    qsizetype at = 0; // where the link as written starts in the line
    QString written;  // the link as written (the attribute's text)
    QString fixed;    // the same after the fix
    QString line;     // the line with the fixed link
    QString target;   // the file the fixed link reaches, as the log shows it
};

class LinkFixer {
public:
    // encoding: the document's, which must be able to hold the fixed link.
    LinkFixer(BillJob& job, DocumentEncoding encoding);

    // The fix of the line's first href="..." link; nullopt when no fix of it is certain (or the
    // run is being stopped). The files are asked through the job's caches; nothing is logged.
    std::optional<LinkFix> Find(const QString& line);

private:
    struct WrittenPath;
    static std::optional<WrittenPath> SplitPath(QStringView path);
    bool RespellCase(const WrittenPath& path, const QString& target, QStringList& names, QString& reached);
    bool TailBesideDocument(const WrittenPath& path, QStringList& names, QString& reached);
    bool ReadsAs(const QString& value, const QString& file) const;

    BillJob& job_;
    const DocumentEncoding encoding_;
    const QString ownFolder_; // the name of the document's folder
};

// The bytes of a line written as the bytes it was read from (keptBytes, which decode to the line
// before the fix), with the link's bytes alone replaced by those of the fixed link: a character
// with two codes keeps the one it was written with. nullopt when the link's bytes cannot be told
// apart so; the caller then writes the fixed line's text.
std::optional<QByteArray> FixedLineBytes(QByteArrayView keptBytes, const LinkFix& fix,
                                         DocumentEncoding encoding);

} // namespace tarvelo
