#pragma once

#include <QStringList>

namespace tarvelo {

class JobHost;

// Handles one drop: the full paths of the dropped items, in drop order. A folder is walked; a
// lone file is formatted whatever its name; among several items only "gian.htm" is formatted.
// An error that a job lets out for a dropped file leaves here; later items are not handled.
void ReceiveDropFiles(JobHost& host, const QStringList& paths);

// Walks one folder depth-first in the order the file system lists its entries and formats every
// "gian.htm" in it. Any error ends the walk of that folder level silently. Folder links are
// followed, but a folder already being walked above is never entered again.
void DirectorySearch(JobHost& host, const QString& dirName);

} // namespace tarvelo
