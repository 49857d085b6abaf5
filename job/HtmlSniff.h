#pragma once
// Whether a file given alone is an HTML document at all, told from its first bytes, so that a
// program, a picture or a spreadsheet dropped by mistake is left alone with a message that says
// so (and not one about character codes, which is what reading it as a document would end in).

#include <QByteArrayView>
#include <QString>

namespace tarvelo {

// How many bytes from the start are looked at.
inline constexpr qsizetype kHtmlSniffLength = 1024;

// False when head (the first kHtmlSniffLength bytes of a file, or all of a shorter one) holds a
// NUL byte, or none of "<html", "<head", "<body", "<p" and "<table" in any case. UTF-16, behind its
// byte-order mark or without it, is looked at in its characters.
bool LooksLikeHtml(QByteArrayView head);

// False only when the file's first bytes could be read and are no HTML; a file that cannot be
// read is left to the job, which reports why.
bool MayBeHtmlDocument(const QString& fileName);

} // namespace tarvelo
