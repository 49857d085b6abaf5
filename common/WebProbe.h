#pragma once
// Asks whether a web address answers: one HTTP/1.1 GET on a new connection, no redirects, no
// proxy, only a 2xx answer is success. The verdict is all that callers see.

#include <QString>

namespace tarvelo {

class WebProbe {
public:
    virtual ~WebProbe() = default;
    // True when the address answered with success; false for every failure.
    virtual bool Get(const QString& link) = 0;
};

} // namespace tarvelo
