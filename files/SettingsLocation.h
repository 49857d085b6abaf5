#pragma once
// Where the window and the command find "set.ini": one rule for both, so that the command runs
// with the settings the window saved.
//
// The settings are kept beside the executable when that folder can be written (a portable copy
// unzipped into a folder of the user's), otherwise in the user's own settings folder
// ($XDG_CONFIG_HOME/tarvelo on Linux, %APPDATA%\Tarvelo on Windows), which the window creates
// when it first saves there. A copy put in by the installer, which leaves kInstalledMarker beside
// the programs, always keeps them in the user's folder: its programs folder is writable, but the
// installer owns it. The settings are read from the file they are written to; only while the
// user's file does not exist yet does a "set.ini" beside the executable (one an administrator put
// there) give the starting values. The window reads and writes there; the command only reads
// (readFile), and never writes anything of its own.

#include <QString>
#include <functional>

namespace tarvelo {

// The file the installer puts beside the programs.
inline constexpr char kInstalledMarker[] = "installed.txt";

struct SettingsLocation {
    QString file;     // where the settings are written, full path in the platform's own form
    QString readFile; // where they are read from, the same form
};

// What the rule looks at.
struct ProgramFolders {
    QString executableFolder;
    // The user's settings folder for Tarvelo; empty: there is none, and the settings stay beside
    // the executable.
    QString userFolder;
    // Whether a file can be made in a folder; null: FolderIsWritable. Put in by tests, which may
    // run as root: a folder its user cannot write is then none that a test can make.
    std::function<bool(const QString& folder)> canWrite;

    // The running program's: its executable's folder and UserSettingsFolder().
    static ProgramFolders OfThisProgram();
};

SettingsLocation ChooseSettingsLocation(const ProgramFolders& program);

// The user's settings folder for Tarvelo on this platform: $XDG_CONFIG_HOME/tarvelo (by default
// ~/.config/tarvelo) on Linux, %APPDATA%\Tarvelo on Windows (the roaming application-data folder,
// where Windows programs keep a user's settings; AppData\Roaming\Tarvelo in the home folder should
// APPDATA not be set).
QString UserSettingsFolder();

// True when a file can be created in the folder: tried (a temporary file made and removed at once),
// not guessed from permission bits.
bool FolderIsWritable(const QString& folder);

} // namespace tarvelo
