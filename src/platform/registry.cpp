#include "platform/registry.h"

#include <QSettings>

namespace pelmora::platform {
namespace {

QSettings programKey() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zelk"),
                     QStringLiteral("Finance"));
}

}  // namespace

QString ReadRegSetting(const QString& name, const QString& def) {
    const QSettings key = programKey();
    const QVariant value = key.value(name);
    return value.isValid() ? value.toString() : def;
}

void WriteRegSetting(const QString& name, const QString& value) {
    QSettings key = programKey();
    key.setValue(name, value);
    key.sync();
}

}  // namespace pelmora::platform
