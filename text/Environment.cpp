/*
 * Asks Qt for the variable on each call, caching nothing.
 */
#include "text/Environment.h"

namespace tarvelo {

QString SystemEnvironmentVariable(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace tarvelo
