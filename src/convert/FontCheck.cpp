#include "FontCheck.h"

#include "KeptAnswers.h"

#include <fontconfig/fontconfig.h>

namespace tallowmere {

namespace {

// Fonts drawn to the widths of the common Office fonts, and the Debian packages that hold them.
struct SameWidths
{
    const char* family;
    const char* standIn;
    const char* package;
};

constexpr SameWidths SameWidthFonts[] = {
    {"Arial", "Liberation Sans", "fonts-liberation2"},
    {"Helvetica", "Liberation Sans", "fonts-liberation2"},
    {"Times New Roman", "Liberation Serif", "fonts-liberation2"},
    {"Times", "Liberation Serif", "fonts-liberation2"},
    {"Courier New", "Liberation Mono", "fonts-liberation2"},
    {"Courier", "Liberation Mono", "fonts-liberation2"},
    {"Arial Narrow", "Liberation Sans Narrow", "fonts-liberation"},
    {"Calibri", "Carlito", "fonts-crosextra-carlito"},
    {"Cambria", "Caladea", "fonts-crosextra-caladea"},
    // The office draws text in Symbol with its own font, its characters mapped.
    {"Symbol", "OpenSymbol", "libreoffice-core"},
};

const SameWidths* sameWidthsOf(const QString& family)
{
    for (const SameWidths& entry : SameWidthFonts)
        if (family.compare(QLatin1String(entry.family), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

FontOnThisMachine ask(const QString& family)
{
    FontOnThisMachine answer;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return answer;
    FcChar8* found = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i) {
        const QString shown = QString::fromUtf8(reinterpret_cast<const char*>(found));
        if (i == 0)
            answer.shownAs = shown;
        if (shown.compare(family, Qt::CaseInsensitive) == 0)
            answer.installed = true;
    }
    FcPatternDestroy(match);
    if (answer.installed) {
        answer.shownAs.clear();
        return answer;
    }
    if (const SameWidths* widths = sameWidthsOf(family)) {
        answer.sameWidths =
            answer.shownAs.compare(QLatin1String(widths->standIn), Qt::CaseInsensitive) == 0;
        if (!answer.sameWidths)
            answer.widthsPackage = QString::fromLatin1(widths->package);
    }
    return answer;
}

} // namespace

FontOnThisMachine fontOnThisMachine(const QString& family)
{
    // Asked for every deck: the answers are kept for the life of the program (fonts installed
    // while it runs count from its next start).
    static KeptAnswers<FontOnThisMachine> answers;
    return answers.get(family, [&] { return ask(family); });
}

std::optional<MigrationWarning> fontWarning(const QStringList& families)
{
    QStringList shown;
    for (const QString& family : families) {
        if (family.isEmpty() || family.startsWith(QLatin1Char('+')))
            continue;
        const FontOnThisMachine here = fontOnThisMachine(family);
        if (here.installed || here.sameWidths)
            continue;
        QString line = family + QStringLiteral(" (shown as ") +
                       (here.shownAs.isEmpty() ? QStringLiteral("another font") : here.shownAs);
        if (!here.widthsPackage.isEmpty())
            line += QStringLiteral("; the package ") + here.widthsPackage +
                    QStringLiteral(" has a font of the same widths");
        shown.append(line + QLatin1Char(')'));
    }
    if (shown.isEmpty())
        return std::nullopt;
    return MigrationWarning{QString::fromLatin1(warning_kind::Fonts),
                            QStringLiteral("Fonts not installed here are shown with fonts of "
                                           "other widths, so text may reflow: ") +
                                shown.join(QStringLiteral(", ")) + QLatin1Char('.')};
}

QList<MigrationWarning> deckWarnings(const DeckLook& deck)
{
    QList<MigrationWarning> warnings = deck.warnings;
    if (std::optional<MigrationWarning> fonts = fontWarning(deck.fonts))
        warnings.append(*fonts);
    return warnings;
}

} // namespace tallowmere
