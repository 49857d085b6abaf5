#pragma once
// Writes bytes to a file descriptor whole, through short writes and interrupted calls.

#include <QByteArrayView>

namespace tarvelo {

// False with errno in error when a write fails (ENOSPC when the system takes nothing more).
bool WriteAll(int fd, QByteArrayView bytes, int& error);

} // namespace tarvelo
