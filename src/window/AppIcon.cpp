/*
 * Draws the icon in code on a 64-unit grid and bundles renderings at several pixel sizes into one
 * QIcon. Each size is painted afresh from the same shapes, so none is a scaled bitmap.
 */
#include "AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tallowmere {

QImage applicationIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below uses 64-unit coordinates; at size 32 the scale is 0.5, so the 38-unit slide
    // is 19 pixels wide. Painting order matters, as later shapes cover earlier ones.
    p.scale(size / 64.0, size / 64.0);

    // The source slide, orange, behind.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd2, 0x4b, 0x26));
    p.drawRoundedRect(QRectF(4, 8, 38, 30), 4, 4);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(9, 14, 20, 3));
    p.drawRect(QRectF(9, 21, 26, 2));
    p.drawRect(QRectF(9, 26, 22, 2));

    // The resulting document, green, in front with a folded corner.
    QPainterPath page;
    page.moveTo(26, 22);
    page.lineTo(50, 22);
    page.lineTo(60, 32);
    page.lineTo(60, 60);
    page.lineTo(26, 60);
    page.closeSubpath();
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawPath(page);
    p.setBrush(QColor(0xa8, 0xe0, 0xbf));
    QPainterPath fold;
    fold.moveTo(50, 22);
    fold.lineTo(50, 32);
    fold.lineTo(60, 32);
    fold.closeSubpath();
    p.drawPath(fold);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(31, 38, 24, 3));
    p.drawRect(QRectF(31, 45, 24, 3));
    p.drawRect(QRectF(31, 52, 16, 3));
    return image;
}

QIcon applicationIcon()
{
    QIcon icon;
    // QPixmap needs a running QGuiApplication, whereas the image function above works on a plain
    // QImage.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(applicationIconImage(size)));
    return icon;
}

} // namespace tallowmere
