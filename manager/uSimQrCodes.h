#pragma once

#include "uSimModel.h"

#include <QStringList>
#include <optional>

// Writes a QR code of each key to AFolder as "<mode>.bmp" ("<mode>-2.bmp" and on for a mode
// that repeats), so a demo key can be read by the monitor's QR-code button. Returns the files
// written, or none with AError in Portuguese.
std::optional<QStringList> WriteKeyQrCodes(const QList<TSimKeyEntry> &AKeys, const QString &AFolder,
                                           QString &AError);
