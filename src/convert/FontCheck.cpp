#include "FontCheck.h"

#include "LookupCache.h"

#include <algorithm>
#include <array>
#include <fontconfig/fontconfig.h>

namespace tallowmere {

namespace {

// The common Office fonts and the Debian packages that hold fonts of their widths.
struct SameWidths
{
    const char* family;
    const char* package;
};

constexpr SameWidths SameWidthFonts[] = {
    {"Arial", "fonts-liberation2"},           {"Helvetica", "fonts-liberation2"},
    {"Times New Roman", "fonts-liberation2"}, {"Times", "fonts-liberation2"},
    {"Courier New", "fonts-liberation2"},     {"Courier", "fonts-liberation2"},
    {"Arial Narrow", "fonts-liberation"},     {"Calibri", "fonts-crosextra-carlito"},
    {"Cambria", "fonts-crosextra-caladea"},
};

// The families fontconfig's metric aliases (its 30-metric-aliases.conf) take for one another:
// each row's fonts have the same character widths.
constexpr std::array<const char*, 8> MetricAliases[] = {
    {"Arial", "Helvetica", "Liberation Sans", "Nimbus Sans", "Nimbus Sans L", "Albany", "Arimo",
     "TeX Gyre Heros"},
    {"Arial Narrow", "Helvetica Narrow", "Liberation Sans Narrow", "Nimbus Sans Narrow"},
    {"Times New Roman", "Times", "Liberation Serif", "Nimbus Roman", "Nimbus Roman No9 L",
     "Thorndale", "Tinos", "TeX Gyre Termes"},
    {"Courier New", "Courier", "Liberation Mono", "Nimbus Mono PS", "Nimbus Mono L", "Cumberland",
     "Cousine", "TeX Gyre Cursor"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Palatino", "Palatino Linotype", "P052", "URW Palladio L", "TeX Gyre Pagella"},
    {"Bookman", "Bookman Old Style", "URW Bookman", "URW Bookman L", "TeX Gyre Bonum"},
    {"Avant Garde", "ITC Avant Garde Gothic", "URW Gothic", "URW Gothic L", "TeX Gyre Adventor"},
    {"New Century Schoolbook", "Century Schoolbook", "C059", "Century Schoolbook L",
     "TeX Gyre Schola"},
};

// Fonts of symbols, not letters: the office draws their characters with its own OpenSymbol, by
// a table of its own, whatever fontconfig would show (StarSymbol is OpenSymbol's old name;
// StarBats and StarMath are the office's old symbol fonts, recoded into it).
constexpr const char* SymbolFonts[] = {"Symbol",     "Wingdings", "Wingdings 2",    "Wingdings 3",
                                       "Webdings",   "MT Extra",  "Monotype Sorts", "Marlett",
                                       "StarSymbol", "StarBats",  "StarMath"};

bool sameName(const QString& family, const char* name)
{
    return name != nullptr && family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const SameWidths* sameWidthsOf(const QString& family)
{
    for (const SameWidths& entry : SameWidthFonts)
        if (sameName(family, entry.family))
            return &entry;
    return nullptr;
}

} // namespace

bool keepsWidths(const QString& family, const QString& shownAs)
{
    for (const auto& aliases : MetricAliases) {
        const auto holds = [&](const QString& name) {
            return std::any_of(aliases.begin(), aliases.end(),
                               [&](const char* alias) { return sameName(name, alias); });
        };
        if (holds(family) && holds(shownAs))
            return true;
    }
    return false;
}

bool isSymbolFont(const QString& family)
{
    return std::any_of(std::begin(SymbolFonts), std::end(SymbolFonts),
                       [&](const char* name) { return sameName(family, name); });
}

namespace {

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
    answer.sameWidths = keepsWidths(family, answer.shownAs);
    if (const SameWidths* widths = sameWidthsOf(family); widths && !answer.sameWidths)
        answer.widthsPackage = QString::fromLatin1(widths->package);
    return answer;
}

} // namespace

FontOnThisMachine fontOnThisMachine(const QString& family)
{
    // Asked for every deck: the answers are kept for the life of the program (fonts installed
    // while it runs count from its next start).
    static LookupCache<FontOnThisMachine> answers;
    return answers.get(family, [&] { return ask(family); });
}

std::optional<MigrationWarning> fontWarning(const QStringList& families)
{
    // A deck sets its text in a few families; one that names thousands (only a crafted one does)
    // has the first of them looked up, and the rest said to be unchecked.
    constexpr qsizetype MostLookedUp = 100;
    QStringList shown;
    qsizetype lookedUp = 0;
    qsizetype unchecked = 0;
    for (const QString& family : families) {
        if (family.isEmpty() || family.startsWith(QLatin1Char('+')))
            continue;
        if (lookedUp == MostLookedUp) {
            ++unchecked;
            continue;
        }
        ++lookedUp;
        if (isSymbolFont(family) && fontOnThisMachine(QStringLiteral("OpenSymbol")).installed)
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
    if (shown.isEmpty() && unchecked == 0)
        return std::nullopt;
    const QString notChecked =
        unchecked == 0
            ? QString()
            : QStringLiteral("%1 more font%2 named by the deck %3 not checked.")
                  .arg(QString::number(unchecked), unchecked == 1 ? QString() : QStringLiteral("s"),
                       unchecked == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    if (shown.isEmpty())
        return MigrationWarning{QString::fromLatin1(warning_kind::Fonts), notChecked};
    return MigrationWarning{QString::fromLatin1(warning_kind::Fonts),
                            QStringLiteral("Fonts not installed here are shown with fonts of "
                                           "other widths, so text may reflow: ") +
                                shown.join(QStringLiteral(", ")) + QLatin1Char('.') +
                                (notChecked.isEmpty() ? QString() : QLatin1Char(' ') + notChecked)};
}

QList<MigrationWarning> deckWarnings(const DeckSurvey& deck)
{
    QList<MigrationWarning> warnings = deck.warnings;
    if (std::optional<MigrationWarning> fonts = fontWarning(deck.fonts))
        warnings.append(*fonts);
    return warnings;
}

} // namespace tallowmere
