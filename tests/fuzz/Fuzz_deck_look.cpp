// What a deck holds for the warnings: an Office Open XML package's parts (relationships, the
// typefaces of slides, layouts, masters and themes) or an old deck's streams and records; and
// the picture of its first slide that it carries.
#include "DeckSurvey.h"
#include "DeckThumbnail.h"
#include "FuzzInput.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook([&] { surveyDeck(input.descriptor(), input.size(), budget); });
    ReadBudget pictureBudget = input.budget();
    fuzz::runLook([&] { deckThumbnail(input.descriptor(), input.size(), pictureBudget); });
    return 0;
}
