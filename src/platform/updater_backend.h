#pragma once

#include <QUrl>

// The per-system side of the update facility.
namespace UpdaterBackend {
void check(const QUrl &feed);
}
