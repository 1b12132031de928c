#include "WindowFixture.h"

#include <QDir>

namespace tallowmere::test {

WindowFixture::WindowFixture()
{
    QDir().mkpath(programFolder());
    settings = std::make_unique<SettingsStore>(temp.filePath(QStringLiteral("config")));
}

WindowFixture::~WindowFixture() = default;

MainWindow& WindowFixture::start(OfficeSuite* suite, bool load)
{
    window = std::make_unique<MainWindow>(Services{dialogs, opener, random, pointer,
                                                   suite ? *suite : office, *settings, folders,
                                                   programFolder()});
    if (load)
        window->Form_Load();
    return *window;
}

QString WindowFixture::stored(const QString& key, const QString& fallback)
{
    return settings->get(key, fallback);
}

} // namespace tallowmere::test
