#pragma once
// Base of every wire record. A request record overrides serialize(); a reply record has a
// static `deserialize(const QByteArray&)` returning the record by value (it throws
// DataStreamException when an unguarded field runs past the end of its bytes).
#include <QByteArray>

class ISerializeObject {
public:
    virtual ~ISerializeObject() = default;
    [[nodiscard]] virtual QByteArray serialize() const { return {}; }

protected:
    ISerializeObject() = default;
    ISerializeObject(const ISerializeObject&) = default;
    ISerializeObject& operator=(const ISerializeObject&) = default;
};
