#pragma once

#include <QSettings>

namespace quintaro {

// Where the window remembers what a person chose (FET's time limit, the school's name…): the
// user's own settings, never the program's folder.
inline QSettings appSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quintaro"), QStringLiteral("Quintaro"));
}

} // namespace quintaro
