#pragma once
// 「バージョン情報」: the program's name and version (those of the build), the publisher's notice and
// link, and where the licences of the libraries linked into the program are. A Windows package
// carries them in the "licenses" folder beside the executable; a button opens that folder when it
// is there. A Linux build links the system's libraries, whose licences the system keeps.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace tarvelo::app {

class AboutBox : public QDialog {
public:
    // licensesFolder: where the licence texts are looked for (LicensesFolder() for the running
    // program). openUrl: opens the publisher's address or the folder (a file: URL).
    AboutBox(QWidget* owner, const QString& licensesFolder, std::function<void(const QUrl&)> openUrl);

    // The "licenses" folder beside the running executable, in the platform's own form.
    static QString LicensesFolder();
    // "Tarvelo 1.4.0": the name and the version of project() in CMakeLists.txt.
    static QString NameAndVersion();

    QString LicensesText() const;
    QPushButton* OpenLicensesButton() const { return openLicenses_; }

private:
    QLabel* licenses_ = nullptr;
    QPushButton* openLicenses_ = nullptr;
};

} // namespace tarvelo::app
