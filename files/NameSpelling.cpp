#include "files/NameSpelling.h"

#include "files/PathUtils.h"

#include <QDir>
#include <algorithm>

namespace tarvelo {

bool SameNameIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && a[i].toUpper() != b[i].toUpper())
            return false;
    }
    return true;
}

const QStringList& FolderNamesCache::Names(const QString& folder)
{
    auto known = names_.constFind(folder);
    if (known != names_.constEnd())
        return *known;
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return *names_.insert(folder, std::move(names));
}

std::optional<QString> SpellingOnDisk(const QString& base, const QString& relative, FolderNamesCache& folders)
{
    const QString delim(PathDelim);
    QString folder = base;
    QStringList spelled;
    const QStringList names = relative.split(PathDelim);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.isEmpty() || name == u"." || name == u"..") {
            spelled.append(name);
        } else {
            const QStringList& listed = folders.Names(folder);
            const QString* found = nullptr;
            for (const QString& candidate : listed) {
                if (candidate == name) {
                    found = &candidate;
                    break;
                }
                if (!found && SameNameIgnoringCase(candidate, name))
                    found = &candidate;
            }
            if (!found)
                return std::nullopt;
            spelled.append(*found);
        }
        folder += spelled.back();
        if (i + 1 < names.size())
            folder += delim;
    }
    return spelled.join(delim);
}

} // namespace tarvelo
