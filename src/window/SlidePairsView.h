#pragma once

#include "ShownSlide.h"

#include <QDialog>
#include <QList>

namespace tallowmere {

// "What was lost": the slides of a deck that its warnings name, each as the office read the
// deck and as it read the stored result back, side by side, the part that changed framed.
// A window of its own beside the run report; a deck without such slides says why.
class SlidePairsView : public QDialog
{
    Q_OBJECT
public:
    SlidePairsView(const QString& deck, const QList<ShownSlide>& slides, QWidget* parent = nullptr);
};

} // namespace tallowmere
