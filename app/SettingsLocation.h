#pragma once
// Where the window keeps "set.ini": beside the executable when that folder can be written (a
// portable program copied to a folder of the user's), otherwise in the user's own settings
// folder ($XDG_CONFIG_HOME/tarvelo on Linux, %APPDATA%\Tarvelo on Windows), which is created
// when the settings are first saved. The settings are read from the file they are written to;
// only while the user's file does not exist yet does a "set.ini" beside the executable (one an
// administrator put there) serve as the starting values. A copy put in by the installer, which
// leaves kInstalledMarker beside the programs, always keeps its settings in the user's folder:
// the user's programs folder it lives in is writable, but the installer owns it.

#include <QString>

namespace tarvelo::app {

// The file the installer puts beside the programs (the command looks for the same name).
inline constexpr char kInstalledMarker[] = "installed.txt";

struct SettingsLocation {
    QString file;     // where the settings are written, full path in the platform's own form
    QString readFile; // where they are read from when the window opens
};

SettingsLocation ChooseSettingsLocation(const QString& executableFolder, const QString& userFolder);

// The user's settings folder for Tarvelo on this platform.
QString UserSettingsFolder();

// True when a file can be created in the folder (tried, not guessed from permission bits).
bool FolderIsWritable(const QString& folder);

} // namespace tarvelo::app
