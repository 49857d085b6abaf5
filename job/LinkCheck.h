#pragma once
// The link check: the first href="..." of one line, decoded and followed. A web link is asked of
// the host's web probe; a local link must name an existing file, and one whose path holds a
// full-width space is reported as well. Anchors, links into the document's own folder of
// supporting files and other URL schemes (mailto:, ftp:, ...) are passed over. Findings go to
// the job's log in red, and so is a link whose percent escapes cannot be decoded (for a line of
// the document that keeps the document from being rewritten). The link is read as a browser reads
// the attribute: character references decoded, blanks around it dropped, "." and ".." resolved.

#include <QString>
#include <QStringView>
#include <optional>

namespace tarvelo {

struct BillJob;
struct LinkReading;
class WebProbe;

// Where the links of a workbook's sheet page lead from.
struct SheetPlace {
    QString workbookFolder; // the folder setting being walked ("yosan")
    QString sheetFolder;    // the sheet pages' folder, ending with the separator
};

// Told just before a web link of the document is probed (and not when web links are left out), so
// that the probes of all the document's web links can be started side by side.
class BeforeWebProbe {
public:
    virtual ~BeforeWebProbe() = default;
    virtual void WebLinkAhead() = 0;
};

// The check of a line of the document: relative links are read from the document's folder.
// Returns the name (without extension) of the workbook that the link reaches when the file lies
// under a budget or settlement folder; nullopt for any other line.
std::optional<QString> CheckDocumentLink(const QString& line, BillJob& job, BeforeWebProbe* before = nullptr);

// The check of a line of a workbook sheet page: "../../" leads back to the document's folder,
// "../" to the workbook folder, anything else is read from the sheet pages' folder. Returns what
// CheckDocumentLink returns.
std::optional<QString> CheckSheetLink(const QString& line, const SheetPlace& sheet, BillJob& job);

// For the link fixer, which must read a link as the check does: what the check reads from a link
// of the document as written (kept for the job: valid until the next link is read), and the
// folder from which the names of a local target are looked up on disk (the document's folder, or
// the nearest folder above it that holds the target; empty when there is none).
const LinkReading& ReadDocumentLink(QStringView written, BillJob& job);
// The file a local link of the document resolves to, made whole also where the reading keeps it
// only as the log shows it.
QString DocumentLinkTarget(const LinkReading& reading, const BillJob& job);
QString NameLookupBase(const QString& fileName, const QString& documentFolder);

// Tells the probe ahead about the web link that the check of this line would probe, if any.
void PrefetchWebLink(const QString& line, WebProbe& probe);
// The same for a line seen in place (made a text only when it may hold a web link).
void PrefetchWebLink(QStringView line, WebProbe& probe);

} // namespace tarvelo
