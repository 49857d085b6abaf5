#pragma once
// What 「ファイルを選択…」 and 「フォルダを選択…」 ask the clerk for: several files, or one folder.
// The window runs what was chosen as a drop of those items. Replaceable, so that the window can
// be driven without a modal dialog (tests hand in the chosen paths).

#include <QString>
#include <QStringList>

class QWidget;

namespace tarvelo::app {

class ItemChooser {
public:
    virtual ~ItemChooser() = default;
    // Full paths in the platform's own form; empty when the clerk cancelled.
    virtual QStringList ChooseFiles(QWidget* owner) = 0;
    virtual QString ChooseFolder(QWidget* owner) = 0;
};

// Of several chosen files only those named gian.htm are formatted, as of several dropped items; so
// that none is skipped unseen, the log names each one passed over as the run begins: one note
// per such file (「選択したファイル … は gian.htm ではないため、処理しませんでした。」), none for a lone
// file, which is formatted whatever its name.
QStringList PassedOverNotes(const QStringList& chosenFiles);

// The platform's file and folder dialogs (Windows' own where there is one); each opens where the
// last choice was made, at first in the Documents folder.
class DialogItemChooser : public ItemChooser {
public:
    QStringList ChooseFiles(QWidget* owner) override;
    QString ChooseFolder(QWidget* owner) override;

private:
    QString StartFolder() const;
    QString lastFolder_;
};

} // namespace tarvelo::app
