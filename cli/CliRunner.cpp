#include "cli/CliRunner.h"

namespace tarvelo {

int RunCli(const QStringList&, const CliEnvironment&) { return 2; }

} // namespace tarvelo
