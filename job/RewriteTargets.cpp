/*
 * Decides whether a raw line's own bytes can stand for it in the output.
 */
#include "job/RewriteTargets.h"

namespace tarvelo {

QByteArrayView KeptBytes(QByteArrayView raw)
{
    QByteArrayView body = raw;
    if (!body.isEmpty() && body.back() == '\r')
        body.chop(1);
    if (body.contains('\r'))
        return {};
    // An empty line gets non-null data, because PlainTarget and DiscardTarget take null as not
    // kept.
    return body.data() ? body : QByteArrayView("", 0);
}

} // namespace tarvelo
