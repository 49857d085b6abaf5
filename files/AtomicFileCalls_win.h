#pragma once
// The system calls through which the replacement on Windows changes files, in a table that a test
// may fill with calls that fail at a chosen step, as the system may fail them. The table starts
// with the real calls.

#include <windows.h>

namespace tarvelo::atomic_file {

struct WindowsFileCalls {
    decltype(&::CreateFileW) createFile = &::CreateFileW;
    decltype(&::WriteFile) writeFile = &::WriteFile;
    decltype(&::FlushFileBuffers) flushFileBuffers = &::FlushFileBuffers;
    decltype(&::SetFileInformationByHandle) setFileInformation = &::SetFileInformationByHandle;
    decltype(&::MoveFileExW) moveFile = &::MoveFileExW;
    decltype(&::DeleteFileW) deleteFile = &::DeleteFileW;
    decltype(&::Sleep) sleep = &::Sleep;
};

// The calls in use. Not guarded: a test changes them while no replacement runs.
WindowsFileCalls& FileCalls();

} // namespace tarvelo::atomic_file
