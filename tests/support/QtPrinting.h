/*
 * Overloads that googletest finds when it prints a failed comparison, giving quoted text and lists
 * such as {"a", "b"}.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable test failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{';
    // The separator precedes every text but the first, so an empty list prints as {}.
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *out << '}';
}
