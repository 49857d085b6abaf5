#pragma once
// How the names of a path are spelled on disk, for links that reach their file only because
// Windows does not tell upper from lower case (a web server does).

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvelo {

// Whether the file system of this build tells names apart only by more than their case.
#ifdef _WIN32
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// The same name to a file system that ignores case: equal code unit by code unit once each is
// upper-cased ("ordinal, ignoring case").
bool SameNameIgnoringCase(const QString& a, const QString& b);

// The names in folders, each folder listed once until Clear. The owner clears it whenever files
// may have changed meanwhile.
class FolderNamesCache {
public:
    // The names in the folder (hidden ones included, "." and ".." not), sorted by code unit;
    // empty when it cannot be listed.
    const QStringList& Names(const QString& folder);
    void Clear() { names_.clear(); }

private:
    QHash<QString, QStringList> names_;
};

// relative (names joined by the platform's separator) as spelled on disk under base (a folder
// ending with the separator): each name that is not found exactly is replaced by the first
// (in code unit order) that is the same ignoring case; "." and ".." stay. nullopt when some name
// has no match at all. base itself is taken as it is.
std::optional<QString> SpellingOnDisk(const QString& base, const QString& relative,
                                      FolderNamesCache& folders);

} // namespace tarvelo
