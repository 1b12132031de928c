#include "SlidePairsView.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A slide's picture, or a word where it cannot be shown.
QLabel* pictureLabel(const QByteArray& picture, const QString& name, QWidget* parent)
{
    QPixmap pixmap;
    QLabel* label = pixmap.loadFromData(picture)
                        ? new QLabel(parent)
                        : plainLabel(QStringLiteral("(no picture)"), parent);
    if (!pixmap.isNull())
        label->setPixmap(pixmap);
    label->setObjectName(QStringLiteral("SlidePicture"));
    label->setAccessibleName(name);
    return label;
}

} // namespace

SlidePairsView::SlidePairsView(const QString& deck, const QList<ShownSlide>& slides,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatWasLost"));
    setWindowTitle(QStringLiteral("What was lost: ") + QFileInfo(deck).fileName());
    auto* layout = new QVBoxLayout(this);
    if (slides.isEmpty()) {
        layout->addWidget(plainLabel(
            QStringLiteral("No slide of this deck was drawn to compare. Slides are drawn as read "
                           "and as stored when each slide's look is compared, and shown here "
                           "when a warning names them."),
            this));
    } else {
        layout->addWidget(plainLabel(QStringLiteral("Each slide as read from the deck (left) and "
                                                    "as stored in the result (right); what "
                                                    "changed is framed in red."),
                                     this));
        auto* area = new QScrollArea(this);
        auto* pairs = new QWidget(area);
        auto* grid = new QGridLayout(pairs);
        int row = 0;
        for (const ShownSlide& slide : slides) {
            const QString number = QString::number(slide.slide);
            grid->addWidget(plainLabel(QStringLiteral("Slide ") + number, pairs), row++, 0, 1, 2);
            grid->addWidget(
                pictureLabel(slide.asRead,
                             QStringLiteral("Slide ") + number + QStringLiteral(" as read"), pairs),
                row, 0);
            grid->addWidget(
                pictureLabel(slide.asStored,
                             QStringLiteral("Slide ") + number + QStringLiteral(" as stored"),
                             pairs),
                row++, 1);
        }
        area->setWidget(pairs);
        area->setWidgetResizable(true);
        layout->addWidget(area, 1);
        resize(2 * ShownSlideWidth + 80, 560);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace tallowmere
