#pragma once

#include <QIcon>

namespace tallowmere {

// The program's icon: a slide turning into an open document, drawn here at every size.
QIcon applicationIcon();
QImage applicationIconImage(int size);

} // namespace tallowmere
