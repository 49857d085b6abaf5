#include "files/NameSpelling.h"

#include "files/PathUtils.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace tarvelo {

QString NameIgnoringCase(const QString& name)
{
    QString upper = name;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

const NameSpellingCache::Folder& NameSpellingCache::Listing(const QString& folder)
{
    const auto known = folders_.constFind(folder);
    if (known != folders_.constEnd())
        return *known;
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    Folder listing;
    for (const QString& name : names) {
        listing.names.insert(name);
        const QString folded = NameIgnoringCase(name);
        if (!listing.byNameIgnoringCase.contains(folded)) // the first in code unit order wins
            listing.byNameIgnoringCase.insert(folded, name);
        else
            listing.sharedIgnoringCase.insert(folded);
    }
    return *folders_.insert(folder, std::move(listing));
}

bool MayBeOnDisk(QStringView relative)
{
    // 255 UTF-16 units on Windows; 255 bytes elsewhere, and a name never has more units than bytes.
    constexpr qsizetype kLongestName = 255;
    for (qsizetype start = 0; start < relative.size();) {
        qsizetype end = relative.indexOf(kPathSeparator, start);
        if (end < 0)
            end = relative.size();
        if (end - start > kLongestName)
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<QString> NameSpellingCache::SpellingOnDisk(const QString& base, const QString& relative)
{
    // Nothing to list, and nothing worth keeping a copy of a long path for.
    if (!MayBeOnDisk(relative))
        return std::nullopt;
    const QString key = base + relative;
    const auto known = spellings_.constFind(key);
    if (known != spellings_.constEnd())
        return *known;
    // The listings and spellings of a document with a great many distinct targets start again
    // once either holds kMostKept entries, so the memory stays bounded. Cleared here, before any
    // listing of this look-up is held.
    if (spellings_.size() >= kMostKept || folders_.size() >= kMostKept)
        Clear();

    const std::optional<QString> result = Spell(base, relative, false);
    spellings_.insert(key, result);
    return result;
}

std::optional<QString> NameSpellingCache::UniqueSpellingOnDisk(const QString& base, const QString& relative)
{
    if (!MayBeOnDisk(relative))
        return std::nullopt;
    if (folders_.size() >= kMostKept)
        Clear();
    return Spell(base, relative, true);
}

std::optional<QString> NameSpellingCache::Spell(const QString& base, const QString& relative, bool uniqueOnly)
{
    const QString delim(kPathSeparator);
    QString folder = base;
    QStringList spelled;
    const QStringList names = relative.split(kPathSeparator);
    std::optional<QString> result;
    for (qsizetype i = 0;; ++i) {
        if (i == names.size()) {
            result = spelled.join(delim);
            break;
        }
        const QString& name = names[i];
        if (name.isEmpty() || name == u"." || name == u"..") {
            spelled.append(name);
        } else {
            const Folder& listing = Listing(folder);
            if (listing.names.contains(name)) {
                spelled.append(name);
            } else {
                const QString folded = NameIgnoringCase(name);
                const auto match = listing.byNameIgnoringCase.constFind(folded);
                if (match == listing.byNameIgnoringCase.constEnd()
                    || (uniqueOnly && listing.sharedIgnoringCase.contains(folded)))
                    break;
                spelled.append(*match);
            }
        }
        folder += spelled.back() + delim;
    }
    return result;
}

void NameSpellingCache::Clear()
{
    folders_.clear();
    spellings_.clear();
}

} // namespace tarvelo
