/*
 * Replaces every plain placeholder for one name, and every percent-encoded one with an encoded
 * value.
 */
#include "sim/lib/Placeholders.h"

#include <QUrl>

namespace Placeholders {

void fill(QByteArray& text, const char* name, const QString& value) {
    const QByteArray key(name);
    text.replace("${" + key + "}", value.toUtf8());
    text.replace("%24%7B" + key + "%7D", QUrl::toPercentEncoding(value));
}

}  // namespace Placeholders
