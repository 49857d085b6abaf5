#pragma once
// Runs a check in a child process, for limits that must not reach the other tests.

#include <functional>

namespace tarvelo::test {

// True when check() returned true in a child process in which no file may grow past maxBytes
// (a write past it fails with EFBIG instead of raising a signal).
bool InChildWithFileSizeLimit(long maxBytes, const std::function<bool()>& check);

} // namespace tarvelo::test
