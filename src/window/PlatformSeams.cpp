/*
 * Implements the program's interfaces to the desktop with Qt and D-Bus: message boxes and file
 * dialogs, opening files and folders, notifications, random numbers and the pointer's position.
 * The dialogs run modally and return plain values, so callers do not handle Qt's dialog classes.
 * The two D-Bus users first ask whether the service is registered, then send one message without
 * waiting for its reply.
 */
#include "PlatformSeams.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>

namespace tallowmere {

// The pair is replaced first; the other way round "\r\n" would become two line breaks. "\r\n\r\n"
// and "\r\r" both end as one empty line.
QString QtUserDialogs::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// A Yes/No box returns early, so the stop button and the quiet choice of a request apply to the OK
// form only.
MessageAnswer QtUserDialogs::showMessage(const MessageBoxRequest& request)
{
    QMessageBox box(m_owner);
    box.setWindowTitle(request.caption);
    box.setText(displayText(request.text));
    // File names and error texts may hold "<" or "&"; as plain text they are shown as they are and
    // not read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultButton == MessageAnswer::No ? QMessageBox::No
                                                                        : QMessageBox::Yes);
        // Closing the box or pressing Esc counts as No, since anything but Yes does.
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Once a stop button is added Qt finds no escape button by itself, and Esc or closing the box
    // would do nothing. With this they count as OK.
    box.setEscapeButton(QMessageBox::Ok);
    QAbstractButton* stop = nullptr;
    if (!request.stopButton.isEmpty())
        stop = box.addButton(request.stopButton, QMessageBox::ActionRole);
    QCheckBox* quiet = nullptr;
    if (!request.quietChoice.isEmpty()) {
        quiet = new QCheckBox(request.quietChoice, &box);
        box.setCheckBox(quiet);
    }
    box.exec();
    // An added button has no standard code for exec() to return, so it is compared with the one
    // clicked. Stop wins over a ticked quiet choice, which is then not reported.
    if (stop != nullptr && box.clickedButton() == stop)
        return MessageAnswer::Stop;
    return quiet != nullptr && quiet->isChecked() ? MessageAnswer::OkQuiet : MessageAnswer::Ok;
}

void QtUserDialogs::configureOpenDialog(QFileDialog& dialog, const QString& title,
                                        const QString& filter)
{
    dialog.setWindowTitle(title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog matches name filters without regard to case, so "*.ppt*" also lists
    // X.PPT and y.Pptx; a desktop's native dialog may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(filter);
    // Wide enough for its name, size, type and date columns.
    dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 480));
}

QStringList QtUserDialogs::getOpenFileNames(const QString& title, const QString& filter)
{
    QFileDialog dialog(m_owner);
    configureOpenDialog(dialog, title, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtUserDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_owner, title, startFolder,
                                             QFileDialog::ShowDirsOnly);
}

// Cancel gives a null string, even when something had been typed.
QString QtUserDialogs::getText(const QString& prompt, const QString& caption,
                               const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_owner, caption, displayText(prompt),
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtUserDialogs::getSaveFileName(const QString& title, const QString& startPath,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(m_owner, title, startPath, filter);
}

QtDesktopOpener::QtDesktopOpener(const QDBusConnection& bus) : m_bus(bus) {}

bool QtDesktopOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// Falls back on the base class when there is no bus, no file manager is registered or the message
// cannot be sent. True means that the message went out, not that the folder was shown.
bool QtDesktopOpener::showInFolder(const QString& file)
{
    // Sent without waiting for an answer: a file manager that is slow to come up does not hold
    // the window.
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!m_bus.isConnected() || m_bus.interface() == nullptr ||
        !m_bus.interface()->isServiceRegistered(service).value())
        return DesktopOpener::showInFolder(file);
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    // The service takes a list of URIs and a start-up id, left empty here. Full encoding turns a
    // space in a file name into %20.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    return m_bus.send(call) || DesktopOpener::showInFolder(file);
}

void FreedesktopNotifier::notify(const QString& summary, const QString& body)
{
    // Sent without waiting for an answer; nothing is started for it (a desktop without the
    // service gets no notification).
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(service).value())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("Notify"));
    // The types must match the service's signature, so the id is unsigned (0U). An id of 0 asks
    // for a new notification instead of replacing one, and -1 leaves the time it stays to the
    // desktop.
    call << QCoreApplication::applicationName() << 0U << QStringLiteral("tallowmere") << summary
         << body << QStringList() << QVariantMap() << -1;
    // Holds even if the service goes away between the test above and the sending.
    call.setAutoStartService(false);
    bus.send(call);
}

// Draws from 0 up to, but not including, 1.
double SystemRandomDraw::next()
{
    return QRandomGenerator::global()->generateDouble();
}

// In global screen coordinates, so a caller must map the point before comparing it with a widget's
// own.
QPoint CursorPointerPosition::screenPosition()
{
    return QCursor::pos();
}

} // namespace tallowmere
