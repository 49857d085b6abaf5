#pragma once
// A run that is killed (or loses power) in the instant between naming the complete temporary
// file of a replacement and renaming it over the document leaves that copy beside it. A later
// run that has just written the same document whole removes such copies: only names that mark
// them as complete copies of ours, and only those whose writer, a process of this machine, has
// ended (two runs may work in one folder at once, and a folder on a share may be used by other
// machines too).

#include <QString>
#include <QStringList>

namespace tarvelo {

// Removes the leftover copies beside fileName (in the folder where its replacement puts its
// temporary files) and returns the full paths of those removed. Call it only while the document
// is whole, just after it was written.
QStringList RemoveLeftoverCopies(const QString& fileName);

} // namespace tarvelo
