// Build-time tool: draws the pointer images that lie beside the program and prepares the
// flat-XML sources of the sample presentations (the office turns them into .ppt and .pptx).
//   make_resources OUTPUT_FOLDER SAMPLE_SOURCES SAMPLE_WORK_FOLDER
#include "AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>

namespace {

// Returns false every time, so a caller can report and give up in one expression, as in "return
// fail(...)" or "save(...) || fail(...)".
bool fail(const QString& message)
{
    std::fprintf(stderr, "make_resources: %s\n", qPrintable(message));
    return false;
}

// A new QImage holds uninitialised pixels, so the transparent fill has to come before any drawing;
// otherwise stray memory would show around the shapes.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A pointing hand, finger tip at (9, 1).
bool writeHandCursor(const QString& path)
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6.5, 1, 5, 16), 2.5, 2.5);    // index finger
    hand.addRoundedRect(QRectF(11.5, 9, 4.5, 10), 2.2, 2.2); // middle finger
    hand.addRoundedRect(QRectF(16, 10, 4.5, 9), 2.2, 2.2);   // ring finger
    hand.addRoundedRect(QRectF(20.5, 11.5, 4, 8), 2, 2);     // little finger
    hand.addRoundedRect(QRectF(6.5, 14, 18, 13), 5, 5);      // palm
    QPainterPath thumb;
    thumb.moveTo(7, 20);
    thumb.lineTo(2.5, 15.5);
    thumb.quadTo(1, 14, 2.5, 12.5);
    thumb.quadTo(4, 11.5, 6.5, 14);
    thumb.closeSubpath();
    // Merging everything into one outline matters because the parts overlap: the index finger
    // reaches down to y = 17 while the palm starts at y = 14. Drawn as separate subpaths, the
    // inner edges would be stroked and the odd-even fill would leave gaps in the overlaps.
    hand = hand.united(thumb).simplified();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.end();
    QFile file(path);
    // The image is encoded in memory first because header bytes must be patched before anything
    // reaches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "cur"))
        return fail(QStringLiteral("cannot encode the hand cursor"));
    QByteArray bytes = buffer.data();
    // A cursor file's first entry holds the hot spot where an icon holds planes and bits.
    qToLittleEndian<quint16>(2, bytes.data() + 2);
    // The file header takes 6 bytes and the entry's width, height, colour count and reserved byte
    // take 4 more, so the hot spot's x lies at offset 10 and its y at 12. The values must match
    // the finger tip drawn above.
    qToLittleEndian<quint16>(9, bytes.data() + 10);
    qToLittleEndian<quint16>(1, bytes.data() + 12);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A row lifted between two others, with arrows up and down.
bool writeDragPointer(const QString& path)
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    // Edges sit on half pixels so that a pen one pixel wide fills whole pixels: a line centred on
    // 2.5 covers exactly 2 to 3 and stays sharp despite antialiasing.
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawRect(QRectF(2.5, 4.5, 20, 5));
    p.drawRect(QRectF(2.5, 22.5, 20, 5));
    p.setBrush(QColor(0x2e, 0x6d, 0xb4));
    p.drawRect(QRectF(5.5, 13.5, 20, 5));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(28, 3), QPointF(31, 8), QPointF(25, 8)}));
    p.drawPolygon(QPolygonF({QPointF(28, 29), QPointF(31, 24), QPointF(25, 24)}));
    p.drawRect(QRectF(27.5, 8, 1, 16));
    p.end();
    return image.save(path, "ico") || fail(QStringLiteral("cannot write ") + path);
}

// A small harbour scene for the picture sample.
QByteArray harbourPng()
{
    // No initial fill is needed here: the sky covers rows 0 to 219 and the sea rows 220 to 359,
    // which together paint the full image.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 220);
    sky.setColorAt(0, QColor(0x24, 0x2a, 0x5c));
    sky.setColorAt(1, QColor(0xf2, 0x9a, 0x5c));
    p.fillRect(0, 0, 640, 220, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd2, 0x7a));
    // The disc reaches down to y = 247, and the sea painted afterwards hides what lies below the
    // horizon at 220, so this order must stay.
    p.drawEllipse(QPointF(470, 205), 42, 42);
    QLinearGradient sea(0, 220, 0, 360);
    sea.setColorAt(0, QColor(0x3b, 0x4f, 0x7a));
    sea.setColorAt(1, QColor(0x10, 0x1c, 0x36));
    p.fillRect(0, 220, 640, 140, sea);
    p.setBrush(QColor(0x0b, 0x10, 0x1e));
    p.drawRect(0, 190, 170, 30); // quay
    for (int x = 10; x < 170; x += 38)
        p.drawRect(x, 150, 24, 40); // sheds
    QPainterPath hull;
    hull.moveTo(250, 255);
    hull.lineTo(370, 255);
    hull.lineTo(350, 280);
    hull.lineTo(265, 280);
    hull.closeSubpath();
    p.drawPath(hull);
    p.drawRect(QRectF(308, 170, 4, 85)); // mast
    p.setBrush(QColor(0xee, 0xe6, 0xd6));
    p.drawPolygon(QPolygonF({QPointF(314, 175), QPointF(314, 250), QPointF(362, 250)}));
    p.setPen(QPen(QColor(0xff, 0xd2, 0x7a, 120), 3));
    // The strokes widen towards the viewer: with integer division, y = 240 gives 427 to 513 and
    // the last one, y = 338, gives 394 to 546.
    for (int y = 240; y < 350; y += 14)
        p.drawLine(430 - (y - 230) / 3, y, 510 + (y - 230) / 3, y);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

// Copies each sample source into the work folder, filling in the picture marker on the way. It
// stops at the first file that can't be read or written, leaving those already written in place.
bool prepareSamples(const QString& sources, const QString& work)
{
    QDir().mkpath(work);
    const QDir in(sources);
    // Both patterns are needed because a wildcard must match the whole name, so "*.fodp" doesn't
    // pick up "a.fodp.in".
    for (const QString& name :
         in.entryList({QStringLiteral("*.fodp"), QStringLiteral("*.fodp.in")}, QDir::Files)) {
        QFile source(in.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + source.fileName());
        QByteArray text = source.readAll();
        // Text without the marker passes through unchanged. Base64 keeps the PNG bytes valid
        // inside XML.
        text.replace("@PICTURE_BASE64@", harbourPng().toBase64());
        QString target = name;
        // "a.fodp.in" becomes "a.fodp". If the source folder holds both names, they share one
        // target and the one listed later overwrites the other.
        if (target.endsWith(QLatin1String(".in")))
            target.chop(3);
        QFile out(QDir(work).filePath(target));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return fail(QStringLiteral("cannot write ") + out.fileName());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // This must be set before the QGuiApplication is constructed, since that is when Qt loads its
    // platform plugin. The offscreen one lets the tool run on a build machine without a display; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program name, so three arguments are required. Since fail() yields
    // false, the exit code is 2 here, distinct from the 1 for a failed step.
    if (args.size() != 4)
        return fail(QStringLiteral("usage: make_resources OUTPUT SAMPLE_SOURCES SAMPLE_WORK")) ? 0
                                                                                               : 2;
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    // The icon in the freedesktop sizes, for installing under share/icons/hicolor.
    bool iconsOk = true;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Both %1 places take the same number, giving for example "icons/48x48".
        const QString folder = out.filePath(QStringLiteral("icons/%1x%1").arg(size));
        QDir().mkpath(folder);
        iconsOk = iconsOk && tallowmere::applicationIconImage(size).save(
                                 folder + QStringLiteral("/tallowmere.png"), "png");
    }
    // The && chain runs the steps in order and skips the rest after the first failure, so the
    // samples are prepared only once the images are written.
    const bool ok = iconsOk && writeHandCursor(out.filePath(QStringLiteral("HAND-M.CUR"))) &&
                    tallowmere::applicationIconImage(256).save(
                        out.filePath(QStringLiteral("tallowmere.png")), "png") &&
                    writeDragPointer(out.filePath(QStringLiteral("drag.ico"))) &&
                    prepareSamples(args[2], args[3]);
    return ok ? 0 : 1;
}
