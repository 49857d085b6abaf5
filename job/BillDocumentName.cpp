/*
 * Judges by the path's last part alone; folder names play no role.
 */
#include "job/BillDocumentName.h"

#include "files/PathUtils.h"

namespace tarvelo {

bool IsBillDocumentName(const QString& path)
{
    return FileNamePart(path) == QLatin1String("gian.htm");
}

} // namespace tarvelo
