#pragma once

#include "FileConversion.h"

#include <QString>

namespace tallowmere {

class OfficeSuite;
class RunHost;
class UserDialogs;

// "Start Converting": every row of the list becomes an .odp file, beside its source or in the
// chosen folder. A failing step is reported and the run goes on with the next step.
class ConversionRun
{
public:
    static constexpr const char* Location = "in Corvisk2021/08/31.Form1.PushButton2_Click ";

    ConversionRun(RunHost& host, OfficeSuite& office, UserDialogs& dialogs);

    void PushButton2_Click();
    bool isConverting() const { return m_isConverting; }
    // Whether results carry their preview image.
    void setPreview(bool preview) { m_settings.preview = preview; }

private:
    RunHost& m_host;
    OfficeSuite& m_office;
    UserDialogs& m_dialogs;
    bool m_isConverting = false;
    ConversionSettings m_settings;
};

} // namespace tallowmere
