#pragma once
// Workbooks that a document's job did not walk, told to the clerk in plain notes after the
// document's lines: a document that links into neither the budget nor the settlement folder (a
// mistyped folder setting looks just like that), and a linked page that has a workbook's sheet
// pages beside it ("<name>.files/sheet001.htm") in a folder that neither setting names.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvelo {

struct BillJob;

// The pages (".htm", ".html") that a document's links reach outside the budget and settlement
// folders, in the order first linked. A few per folder are kept: a workbook's main page is one of
// a handful of pages in its folder, and a document with thousands of links into one folder of
// papers costs one comparison per further link.
class LinkedPages {
public:
    // reached: the existing file that a link of the document reaches, with native separators.
    void Add(const QString& reached);
    const QStringList& pages() const { return pages_; }

    static constexpr int kMostPerFolder = 16;
    static constexpr qsizetype kMostFolders = 64;

private:
    QStringList pages_;
    QSet<QString> known_;
    QHash<QString, int> perFolder_;
    QString lastFolder_; // the folder of the last page added, ending with the separator
    bool lastFolderFull_ = false;
};

// Logs the notes (see above), once the job's workbook walks are done, and tells the host of a
// document whose workbook sheets were left unchecked.
void NoteUncheckedWorkbooks(BillJob& job);

} // namespace tarvelo
