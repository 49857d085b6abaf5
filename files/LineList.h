#pragma once
// An ordered list of lines with the two file operations the jobs use.

#include "files/AtomicFile.h"
#include "files/DeclaredCharset.h"
#include "files/DocumentEncoding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarvelo {

class LineList {
public:
    QStringList lines;

    void Add(const QString& line) { lines.append(line); }
    int Count() const { return int(lines.size()); }
    const QString& operator[](int i) const { return lines[i]; }

    // Replaces the file's content with the lines, each followed by CR LF, encoded as asked.
    // The new bytes go to a temporary file in the same folder that then replaces the file in
    // one step: on failure the file keeps its old bytes and no temporary file is left.
    // Permission bits are kept; a symbolic link is written through to its target.
    // Throws CannotCreateFile ("ファイル "%s" を作成できません。%s") or WriteFailed; with
    // unchangedSince, FileChangedDuringJob when the file is no longer that one (nothing is written).
    void SaveToFile(const QString& fileName, DocumentEncoding encoding = DocumentEncoding::Ansi,
                    const std::optional<FileIdentity>& unchangedSince = {}) const;

    // Loads a whole file: a byte-order mark chooses UTF-8 or UTF-16, otherwise the encoding the
    // file declares, else the system code page.
    // Lines end at CR LF, CR or LF; U+0000 ends the text. Throws CannotOpenFile, NotARegularFile
    // (a device, pipe or socket: never opened so that it could block) or EncodingError;
    // on failure the list is left as it was.
    void LoadFromFile(const QString& fileName);
};

// How LoadTextFile found a file encoded.
struct TextFileEncoding {
    bool marked = false;     // a byte-order mark chose UTF-8 or UTF-16
    bool utf16 = false;      // ... UTF-16
    DeclaredCharset charset; // without a mark: what the file declares
    // The code page of the file's text: 932 when it declares it without a mark, else the system's.
    int codePage = 0;
};

// The text LoadFromFile splits into lines: the whole file decoded as it decodes it, up to the
// first U+0000, with the same errors. Without a byte-order mark the file is read in the encoding
// it declares in its head, as a document is (UTF-8, code page 932, or else the system's); one that
// holds UTF-16 all the same (Utf16Detection.h) is not read: UnmarkedUtf16.
QString LoadTextFile(const QString& fileName, TextFileEncoding* encoding = nullptr);
// The lines of such a text as LoadFromFile makes them, as views into the text (lines is cleared
// first, and keeps its room for the next text).
void SplitLineViews(QStringView text, QList<QStringView>& lines);

// Replaces the file's content with bytes made ready elsewhere, the way SaveToFile writes its
// lines: in one step, with the same errors.
void SaveBytesToFile(const QString& fileName, QByteArrayView bytes,
                     const std::optional<FileIdentity>& unchangedSince = {});
// The error SaveToFile raises when the replacement of the file's content failed.
[[noreturn]] void RaiseSaveError(const QString& fileName, const AtomicWriteError& failure);

} // namespace tarvelo
