#pragma once
// The headless command, as a function over swappable streams so tests can run it in-process.

#include "files/SettingsLocation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <iosfwd>

namespace tarvelo {

class Clock;
class WebProbe;

struct CliEnvironment {
    QString currentDir; // relative PATHs are made absolute against this
    // Where the settings are read from without --ini: where the window keeps them for the same
    // folders (files/SettingsLocation.h).
    ProgramFolders program;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    bool terminal = false; // standard output is a terminal
    // The environment's NO_COLOR and TERM (empty when unset). With --color=auto, problems are red
    // only on a terminal, unless NO_COLOR holds something or TERM is "dumb".
    QByteArray noColor;
    QByteArray term;
    WebProbe* probe = nullptr;    // null: the real web probe
    const Clock* clock = nullptr; // times the run for the summary; null: the system's clock
};

// The status RunCli returns when its output could no longer be written (the reader of a pipe
// went away): the run stopped after the document in hand, and the command ends quietly as a
// process ended by SIGPIPE does.
inline constexpr int kOutputLostStatus = 141;

// args without the program name. Returns the exit status: 0 no error line, 1 some (or a job let
// an error out, or out failed otherwise than by a closed pipe: "ログを書き込めません：" and the
// system's reason on err, after the document in hand), 2 a usage error, or kOutputLostStatus.
// --help and --version print to out and return 0. The failure of a write to out is read from
// errno as the C library leaves it (_doserrno on Windows).
int RunCli(const QStringList& args, const CliEnvironment& env);

} // namespace tarvelo
