#pragma once
// How the names of a path are spelled on disk, for links that reach their file only because
// Windows does not tell upper from lower case (a web server does).

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace tarvelo {

// Whether the file system of this build tells names apart only by more than their case.
#ifdef _WIN32
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// A name as a file system that ignores case sees it: each code unit upper-cased ("ordinal,
// ignoring case"). Two names are the same there when these are equal.
QString NameIgnoringCase(const QString& name);

// False when some name of relative (names joined by the platform's separator) is longer than any
// file system allows (255 units), so that no folder can list it: nothing on disk is spelled so.
bool MayBeOnDisk(QStringView relative);

// Looks up how paths are spelled on disk. Each folder is listed once and each path looked up once
// until Clear (or until it is full); the owner clears it whenever files may have changed meanwhile.
class NameSpellingCache {
public:
    // relative (names joined by the platform's separator) as spelled on disk under base (a
    // folder ending with the separator): each name that is not found exactly is replaced by the
    // first (in code unit order) that is the same ignoring case; "." and ".." stay. nullopt when
    // some name has no match at all. base itself is taken as it is.
    std::optional<QString> SpellingOnDisk(const QString& base, const QString& relative);
    // The same where the spelling is certain: nullopt also when a name that is not found exactly
    // is the same ignoring case as two or more names of its folder. Not kept by path (only the
    // folder listings are).
    std::optional<QString> UniqueSpellingOnDisk(const QString& base, const QString& relative);
    void Clear();
    // How many folders and paths are kept at the most before the cache starts again.
    static constexpr qsizetype kMostKept = 4096;

private:
    struct Folder {
        QSet<QString> names;
        QHash<QString, QString> byNameIgnoringCase; // to the first name in code unit order
        QSet<QString> sharedIgnoringCase;           // names ignoring case that two or more names share
    };
    const Folder& Listing(const QString& folder);
    std::optional<QString> Spell(const QString& base, const QString& relative, bool uniqueOnly);

    QHash<QString, Folder> folders_;
    QHash<QString, std::optional<QString>> spellings_; // by base + relative
};

} // namespace tarvelo
