/*
 * Asks for files or a folder through Qt's dialogs and returns the paths with native separators.
 * Both dialogs share one remembered folder, which a cancelled dialog leaves as it was.
 */
#include "ItemChooser.h"

#include "job/BillDocumentName.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvelo::app {

QStringList PassedOverNotes(const QStringList& chosenFiles)
{
    QStringList notes;
    if (chosenFiles.size() < 2)
        return notes;
    for (const QString& file : chosenFiles)
        if (!IsBillDocumentName(file))
            notes.append(QStringLiteral("選択したファイル %1 は gian.htm ではないため、処理しませんでした。")
                             .arg(file));
    return notes;
}

QString DialogItemChooser::StartFolder() const
{
    // The remembered folder may have been deleted or unplugged since the last choice; the
    // Documents folder is then offered again.
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QStringList DialogItemChooser::ChooseFiles(QWidget* owner)
{
    const QStringList chosen
        = QFileDialog::getOpenFileNames(owner, QStringLiteral("ファイルを選択"), StartFolder(),
                                        QStringLiteral("HTML 文書 (*.htm *.html);;すべてのファイル (*)"));
    QStringList paths;
    for (const QString& file : chosen)
        paths.append(QDir::toNativeSeparators(file));
    // An empty list means the dialog was cancelled, and constFirst() must not be called on it.
    // Otherwise the first file's folder stands for the whole choice.
    if (!chosen.isEmpty())
        lastFolder_ = QFileInfo(chosen.constFirst()).absolutePath();
    return paths;
}

QString DialogItemChooser::ChooseFolder(QWidget* owner)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("フォルダを選択"),
                                                             StartFolder(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return QString();
    // Here the chosen folder itself is remembered, not its parent.
    lastFolder_ = folder;
    return QDir::toNativeSeparators(folder);
}

} // namespace tarvelo::app
