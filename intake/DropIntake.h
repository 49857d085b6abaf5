#pragma once

#include <QStringList>

#include <atomic>

namespace tarvelo {

class JobHost;

// Handles one drop: the full paths of the dropped items, in drop order. A folder is walked; a
// lone file is formatted whatever its name; among several items only "gian.htm" is formatted.
// An error that a job lets out for a dropped file leaves here; later items are not handled.
void ReceiveDropFiles(JobHost& host, const QStringList& paths);

// Walks one folder depth-first, its entries in name order (ordinal, ignoring case), and formats
// every "gian.htm" in it. Each real folder is walked once; a link, to a folder or to a document, is
// followed only when it leads inside the walked folder (a document link that does not is named in
// red and left alone). A folder that cannot be listed, and an error a job lets out, are logged in
// red and the walk goes on.
void DirectorySearch(JobHost& host, const QString& dirName);

// How many documents ReceiveDropFiles would format for this drop, by the same rules and the same
// walk, without reading any document. Safe on a thread of its own while the drop is handled (a
// progress display counts ahead with it). -1 when `cancel` became true before the count was done.
int CountDropDocuments(const QStringList& paths, const std::atomic<bool>& cancel);

} // namespace tarvelo
