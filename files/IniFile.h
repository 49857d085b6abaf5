#pragma once
// The Windows initialization-file format, read and written by our own code: sections and keys
// matched without regard to case, CR LF lines, the system ANSI code page.

#include "files/WholeFile.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tarvelo {

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

class IniFile {
public:
    // The largest settings file that is read; a larger one reads as not readable.
    static constexpr long long kMaxSize = 1024 * 1024;

    explicit IniFile(QString fileName) : fileName_(std::move(fileName)) {}
    const QString& fileName() const { return fileName_; }

    // Reads the file once, so that every ReadString after this asks the copy in memory. A file
    // that is there but cannot be read (no permission, not a regular file, larger than kMaxSize)
    // gives why; a missing file reads as an empty one and gives nullopt. Never waits on a pipe.
    std::optional<ReadFailure> Load();

    // The value after the first "=", blanks (spaces, tabs) trimmed at both ends, one pair of
    // matching quotes (' or ") removed, cut to 2047 characters. Missing file, section or key:
    // defaultValue. A key with an empty value gives the empty text.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Writes all entries in one step (temporary file and rename): each replaces its key's line
    // in its section, or is added at the end of the section; a missing section is added at the
    // end of the file. Other lines stay as they are. On failure the previous file stays whole
    // and SettingsNotSaved("%s に書き込めません") is thrown.
    void WriteStrings(const QList<IniEntry>& entries);
    void WriteString(const QString& section, const QString& key, const QString& value)
    {
        WriteStrings({IniEntry{section, key, value}});
    }

private:
    struct Content;
    QString fileName_;
    std::shared_ptr<const Content> loaded_;
};

} // namespace tarvelo
