#pragma once
// The process environment, read through a lookup that is passed in where code reads it, so that
// a test hands in a table of its own instead of changing the real variables (which every thread of
// the process shares). The real environment is the default everywhere.
//
// A variable that is not set and one set to nothing are both the empty text: every reader here
// treats them alike (an empty proxy variable is no proxy).

#include <QString>
#include <functional>

namespace tarvelo {

using EnvironmentLookup = std::function<QString(const char* name)>;

// The variable as the process has it, decoded as the system encodes its environment; empty when
// it is not set.
QString SystemEnvironmentVariable(const char* name);

} // namespace tarvelo
