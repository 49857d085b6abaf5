/*
 * Turns raw line bytes into text; an EncodingError ends here so that reading can go on, while
 * other exceptions reach the caller.
 */
#include "job/LineDecoder.h"

#include "files/DocumentLineReader.h"
#include "job/BillJob.h"
#include "job/FaultyLineText.h"
#include "text/Errors.h"

namespace tarvelo {

QString LineDecoder::Decode(QByteArrayView raw)
{
    try {
        return reader_.DecodeRawLine(raw);
    } catch (const EncodingError& e) {
        // Never reset, so each document needs its own decoder.
        if (!reported_) {
            reported_ = true;
            job_.LogDocumentFault(e.message(), LogFacts());
        }
        return FaultyLineText(raw, reader_.encoding());
    }
}

} // namespace tarvelo
