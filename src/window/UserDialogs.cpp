#include "UserDialogs.h"

#include "ApplicationTitle.h"

namespace tallowmere {

MessageAnswer showPlainMessage(UserDialogs& dialogs, const QString& text, MessageButtons buttons,
                               MessageAnswer defaultButton)
{
    return dialogs.showMessage({text, applicationTitle(), buttons, MessageIcon::None, defaultButton,
                                QString(), QString()});
}

} // namespace tallowmere
