#pragma once
// Fills the data files' placeholders: "${NAME}" and, inside a query parameter that carries an
// address, its percent-encoded form "%24%7BNAME%7D" (the value then percent-encoded too).
#include <QByteArray>
#include <QString>

namespace Placeholders {

void fill(QByteArray& text, const char* name, const QString& value);

}  // namespace Placeholders
