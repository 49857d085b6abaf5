#pragma once
// Why a write to the command's output failed, as the C library left it on the writing thread.

namespace tarvelo {

struct OutputFailure {
    bool readerGone = false; // a pipe whose reader went away ("| head"): not an error of the run
    int systemError = 0; // the system's error, for SystemErrorDescription (an I/O error when none was left)
};

// Forgets what an earlier failed call left, so that a failure after it can be told apart.
void ClearOutputFailure();
// What the last failed write on this thread left.
OutputFailure LastOutputFailure();

} // namespace tarvelo
