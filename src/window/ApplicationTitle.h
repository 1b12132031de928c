#pragma once

#include <QString>

namespace tallowmere {

inline constexpr const char* ProductName = "Tallowmere";

// The process-wide title of every message and input box that names none of its own.
QString applicationTitle();
// Forms the title from a product name: words are cut from its end, at least one, until it is
// at most 40 characters long. A name without a blank is taken whole.
QString titleFromProductName(const QString& productName);
void SetApplicationTitle(const QString& productName = QString::fromLatin1(ProductName));

} // namespace tallowmere
