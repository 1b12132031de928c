#pragma once

#include "Failure.h"
#include "FakeOffice.h"
#include "FolderModel.h"
#include "MainWindow.h"
#include "ScriptedSeams.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tallowmere::test {

// The real file system, with a hook that runs whenever a folder's subfolders are listed.
class ObservedFolderModel : public PosixFolderModel
{
public:
    // Called on the search's thread as a folder's subfolders are listed.
    std::function<void(const QString&)> onList;
    // Files that vanish between the listing and the look at what they are.
    QStringList vanishing;
    EntryFacts entryFacts(const QString& path) override
    {
        if (vanishing.contains(path))
            throw Failure(QStringLiteral("File not found: ") + path, FailureCause::NotFound);
        return PosixFolderModel::entryFacts(path);
    }
    QStringList subfolderNames(const QString& folder) override
    {
        if (onList)
            onList(folder);
        return PosixFolderModel::subfolderNames(folder);
    }
};

// The messages, each without the paragraph that says where the run's report was kept (what
// the window adds to the closing box of every run).
QStringList withoutTrail(const QStringList& messages);

// A main window on scripted dialogs and a fake office, with a throwaway settings store and
// program folder.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    // Builds the window (with the given office, the fake one by default) and runs start-up.
    MainWindow& start(OfficeSuite* office = nullptr, bool load = true);

    template <class T> T* control(const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Clicks "Start Converting" and waits until the run has ended; false when it did not.
    bool convert();
    // Waits until the window's folder searches have told their ends; false when they did not.
    bool waitForScans();
    QString stored(const QString& key, const QString& fallback = QStringLiteral("<absent>"));
    void store(const QString& key, const QString& value);
    QString programFolder() const { return temp.filePath(QStringLiteral("program")); }
    QString path(const QString& name) const { return temp.filePath(name); }

    QTemporaryDir temp;
    ScriptedDialogs dialogs;
    ScriptedOpener opener;
    ScriptedNotifier notifier;
    ScriptedRandom random;
    ScriptedPointer pointer;
    FakeOffice office;
    ObservedFolderModel folders;
    std::unique_ptr<SettingsStore> settings;
    // Leave the window's own setting for comparing the slides' looks (on); otherwise start()
    // turns it off, unless the test stored one.
    bool comparesLooks = false;
    // Makes the run's offices; by default each forwards to the office given to start().
    OfficePool::OfficeFactory runOffices;
    std::unique_ptr<MainWindow> window;
};

} // namespace tallowmere::test
