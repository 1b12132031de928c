#pragma once

#include "OfficePool.h"

#include <QString>

namespace tallowmere {

class DesktopNotifier;
class DesktopOpener;
class OfficeTeardown;
class FolderModel;
class OfficeSuite;
class PointerPosition;
class RandomDraw;
class SettingsStore;
class UserDialogs;

// Everything the main window reaches outside itself; tests hand in scripted ones.
struct Services
{
    UserDialogs& dialogs;
    DesktopOpener& opener;
    DesktopNotifier& notifier;
    RandomDraw& random;
    PointerPosition& pointer;
    OfficeSuite& office;
    SettingsStore& settings;
    FolderModel& folders;
    QString programFolder;
    // Makes the offices of the conversion run, one per worker.
    OfficePool::OfficeFactory makeOffice;
    // Ends the conversion run's offices when the window lets them go, off the window's thread;
    // without one, the window waits for them as it goes.
    OfficeTeardown* officeTeardown = nullptr;
    // Where the list, its outcomes and the last run's report are kept between sittings (see
    // SittingStore); empty: nowhere.
    QString stateFolder;
};

} // namespace tallowmere
