/*
 * Builds a real main window on scripted dialogs, a fake office and settings in a temporary folder,
 * then drives it as a user would. A test sets answers and settings first, calls start(), and only
 * then uses the calls that need a window, such as convert(). The waits process events while they
 * poll, so the window's background work can report back.
 */
#include "WindowFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace tallowmere::test {

WindowFixture::WindowFixture()
{
    QDir().mkpath(programFolder());
    settings = std::make_unique<SettingsStore>(temp.filePath(QStringLiteral("config")));
}

// Members go in reverse order of declaration, so the window is destroyed before the settings,
// office and dialogs it was built on.
WindowFixture::~WindowFixture() = default;

MainWindow& WindowFixture::start(OfficeSuite* suite, bool load)
{
    // The factory below keeps a reference to this office beyond the call, so a suite passed in
    // must outlive the window's runs.
    OfficeSuite& used = suite ? *suite : office;
    window = std::make_unique<MainWindow>(
        Services{dialogs, opener, notifier, random, pointer, used, *settings, folders,
                 programFolder(), runOffices ? runOffices : [&used] {
                     return std::unique_ptr<OfficeSuite>(std::make_unique<ForwardingOffice>(used));
                 },
                 nullptr, temp.filePath(QStringLiteral("state"))});
    // One office, and the slides' looks not compared (the fake office draws nothing unless told
    // to), unless a test asks otherwise.
    try {
        // The "absent" fallback tells an unset key from a stored one, so a value the test stored
        // before start() is kept.
        if (stored(QStringLiteral("Jobs")) == QLatin1String("<absent>"))
            store(QStringLiteral("Jobs"), QStringLiteral("1"));
        if (!comparesLooks && stored(QStringLiteral("CheckLook")) == QLatin1String("<absent>"))
            store(QStringLiteral("CheckLook"), QStringLiteral("False"));
    } catch (const std::exception&) {
        // A test of unwritable settings: the run is not its subject.
    }
    // Without loading, the window is returned before start-up and the office check, for tests that
    // run those steps themselves.
    if (load) {
        window->startUp();
        window->checkOfficeInBackground();
        // A check that has not ended after 120 seconds throws, so the test stops here rather than
        // going on with a half-started window.
        if (!QTest::qWaitFor([this] { return window->officeChecked(); }, 120000))
            throw Failure(QStringLiteral("the office's start-up check did not end"));
    }
    return *window;
}

QStringList withoutTrail(const QStringList& messages)
{
    QStringList texts;
    // Section 0 is the text before the first separator; a message without that paragraph comes
    // back whole.
    for (const QString& message : messages)
        texts.append(message.section(QStringLiteral("\n\nThe run's report "), 0, 0));
    return texts;
}

bool WindowFixture::waitForScans()
{
    return QTest::qWaitFor([this] { return !window->scanning(); }, 30000);
}

bool WindowFixture::convert()
{
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("PushButton2")),
                      Qt::LeftButton);
    // The click is delivered before the wait begins. If no run is under way by then, the wait ends
    // at once with true, so true alone does not prove that files were converted.
    return QTest::qWaitFor([this] { return !window->conversionRun().isConverting(); }, 120000);
}

QString WindowFixture::stored(const QString& key, const QString& fallback)
{
    return settings->GetSetting(QString::fromLatin1(SettingsStore::AppName),
                                QString::fromLatin1(SettingsStore::Section), key, fallback);
}

void WindowFixture::store(const QString& key, const QString& value)
{
    settings->SaveSetting(QString::fromLatin1(SettingsStore::AppName),
                          QString::fromLatin1(SettingsStore::Section), key, value);
}

} // namespace tallowmere::test
