#pragma once
// Nothing of a half-made replacement may outlive the program: when it is interrupted (Ctrl-C,
// SIGTERM, SIGHUP; Ctrl-C or closing the console on Windows) the temporary files that are still
// being written are removed before it ends. The replacement registers each named temporary file
// for the time it has its name; the handler may run on any thread, and removing a temporary
// file that is just taking the document's place only makes that replacement fail whole.

#include <QByteArray>

namespace tarvelo {

// Installs the handlers; call once at start, before any job runs.
void InstallInterruptCleanup();

// A named temporary file that an interrupt removes, for as long as the object lives.
class RegisteredTemporary {
public:
    RegisteredTemporary() = default;
    explicit RegisteredTemporary(const QByteArray& nativePath);
    ~RegisteredTemporary() { Release(); }
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
    RegisteredTemporary(RegisteredTemporary&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    RegisteredTemporary& operator=(RegisteredTemporary&& other) noexcept
    {
        if (this != &other) {
            Release();
            slot_ = other.slot_;
            other.slot_ = -1;
        }
        return *this;
    }

    // The file is gone or has taken its place: an interrupt no longer touches it.
    void Release();

private:
    int slot_ = -1;
};

} // namespace tarvelo
