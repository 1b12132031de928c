#pragma once

#include <QString>
#include <QStringList>

namespace tallowmere {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation, Question };
// OkQuiet: OK, with the box's quiet choice ticked (see MessageBoxRequest::quietChoice).
enum class MessageAnswer { Ok, Yes, No, Stop, OkQuiet };

struct MessageBoxRequest
{
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
    // A second button beside OK that answers Stop; empty: none. Esc answers OK, as on every
    // other box.
    QString stopButton;
    // A check box beside the buttons (empty: none); ticked, OK answers OkQuiet.
    QString quietChoice;

    bool operator==(const MessageBoxRequest&) const = default;
};

// Every modal dialog the program shows goes through here, so tests can answer them.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    virtual MessageAnswer showMessage(const MessageBoxRequest& request) = 0;
    // Full paths of the chosen files, in the dialog's order; empty on cancel.
    virtual QStringList getOpenFileNames(const QString& title, const QString& filter) = 0;
    // The chosen folder, or the empty text on cancel. The start folder is preselected when
    // it exists and silently ignored otherwise.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    // The entered text, or the empty text on cancel.
    virtual QString getText(const QString& prompt, const QString& caption,
                            const QString& defaultText) = 0;
    // Where to save a file (the start path proposed), or the empty text on cancel.
    virtual QString getSaveFileName(const QString& title, const QString& startPath,
                                    const QString& filter) = 0;
};

// A plain message box with the application title as caption.
MessageAnswer showPlainMessage(UserDialogs& dialogs, const QString& text,
                               MessageButtons buttons = MessageButtons::Ok,
                               MessageAnswer defaultButton = MessageAnswer::Ok);

} // namespace tallowmere
