#pragma once

#include <QString>

namespace tallowmere {

// What the conversion run reads from and shows in the window. The rows, options and folder
// text are read afresh whenever the run needs them, since the user may change them meanwhile.
class RunHost
{
public:
    virtual ~RunHost() = default;

    virtual int rowCount() = 0;
    virtual QString rowText(int index) = 0; // 1-based
    virtual bool option1Selected() = 0;     // results into the chosen folder
    virtual bool option2Selected() = 0;     // results beside each source
    virtual QString outputFolderText() = 0;

    virtual void setProgressValue(double percent) = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // Lets pending window events run; false when the program is ending and the run must stop.
    virtual bool yieldToEvents() = 0;
};

} // namespace tallowmere
