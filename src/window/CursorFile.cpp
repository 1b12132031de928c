#include "CursorFile.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

namespace tallowmere {

std::optional<QCursor> loadCursorFile(const QString& path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return std::nullopt;
    int hotX = -1;
    int hotY = -1;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A cursor file: reserved 0, type 2, count, then the first entry's hot spot at 10..13.
        const QByteArray head = file.read(14);
        if (head.size() == 14 && qFromLittleEndian<quint16>(head.constData() + 2) == 2) {
            hotX = qFromLittleEndian<quint16>(head.constData() + 10);
            hotY = qFromLittleEndian<quint16>(head.constData() + 12);
        }
    }
    return QCursor(picture, hotX, hotY);
}

} // namespace tallowmere
