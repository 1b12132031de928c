#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tallowmere {

// Something of a deck that its result does not keep as it was, known for sure from the source,
// the loaded document or the stored result.
struct MigrationWarning
{
    MigrationWarning() = default;
    MigrationWarning(QString kindWord, QString said, QList<int> onSlides = {})
        : kind(std::move(kindWord)), text(std::move(said)), slides(std::move(onSlides))
    {}

    // A short fixed word that programs reading the report can rely on (see warning_kind).
    QString kind;
    // What was lost, in the user's words.
    QString text;
    // The slides it concerns, when known (numbered from 1).
    QList<int> slides;
    // The files it concerns, each whole (the files outside the deck that it links to), for
    // programs that read the report: the text joins them for a person.
    QStringList files;

    bool operator==(const MigrationWarning&) const = default;
};

namespace warning_kind {
inline constexpr const char* Macros = "macros";
inline constexpr const char* Signature = "signature";
inline constexpr const char* Ink = "ink";
inline constexpr const char* ActiveX = "activex";
inline constexpr const char* EmbeddedObjects = "embedded-objects";
inline constexpr const char* Charts = "charts";
inline constexpr const char* LinkedObjects = "linked-objects";
inline constexpr const char* SmartArt = "smartart";
inline constexpr const char* LinkedMedia = "linked-media";
inline constexpr const char* OldFormat = "old-format";
inline constexpr const char* Fonts = "fonts";
inline constexpr const char* ContentMissing = "content-missing";
inline constexpr const char* TextMissing = "text-missing";
inline constexpr const char* ObjectsAsPictures = "objects-as-pictures";
inline constexpr const char* NoSlides = "no-slides";
inline constexpr const char* OutsideFiles = "outside-files";
// The program's own look at the deck ended early (a damaged or crafted file): what the deck
// holds, and so what the result may have lost of it, was not checked.
inline constexpr const char* Unchecked = "unchecked";
// Slides that the office draws differently from the stored result than from the deck.
inline constexpr const char* LooksDifferent = "looks-different";
// Every kind above, as strict mode checks the kinds it is given.
inline constexpr const char* All[] = {
    Macros,        Signature,         Ink,         ActiveX,      EmbeddedObjects, Charts,
    LinkedObjects, SmartArt,          LinkedMedia, OldFormat,    Fonts,           ContentMissing,
    TextMissing,   ObjectsAsPictures, NoSlides,    OutsideFiles, Unchecked,       LooksDifferent};
} // namespace warning_kind

} // namespace tallowmere
