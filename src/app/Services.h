#pragma once

#include <QString>

namespace tallowmere {

class DesktopOpener;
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
    RandomDraw& random;
    PointerPosition& pointer;
    OfficeSuite& office;
    SettingsStore& settings;
    FolderModel& folders;
    QString programFolder;
};

} // namespace tallowmere
