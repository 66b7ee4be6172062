#pragma once

#include <QPixmap>
#include <QString>

// The round flag of a location by its key: a country code ("jp", "uk" read as "gb") gives the
// country's square flag cut to a circle; "auto" the automatic location's picture; a key without
// a flag a neutral globe.
namespace FlagIcon {

// What the flag is drawn from: the flag file's path, or an image name ("icon_auto", "icon_globe").
QString source(const QString &key);
// The flag at side x side logical pixels.
QPixmap pixmap(const QString &key, int side);

} // namespace FlagIcon
