#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// A read-only view of a binary property list ("bplist00") in memory, for readers of large
// files of texts (the local stop and line lists) that want them without building QVariants.
// It understands dictionaries, arrays and strings; every offset, count and length is checked
// against the bytes, and anything else is "not that kind" rather than an error, so a caller
// that meets something unexpected reads the file through PropertyList instead. Objects are
// named by their number. The view refers to the bytes, which must outlive it. Any thread.
class BinaryPropertyList {
public:
    using Ref = quint64;

    // The 32 bytes at the end: the widths of offsets and references, the number of objects,
    // the root object and where the offset table starts.
    struct Trailer {
        int offsetSize = 0;
        int refSize = 0;
        quint64 objectCount = 0;
        Ref root = 0;
        quint64 tableOffset = 0;   // objects lie in [8, tableOffset)
    };
    // nullopt unless the bytes are a "bplist00" list whose widths are 1 to 8 bytes and whose
    // offset table lies after the header and before the trailer (the root is not checked).
    [[nodiscard]] static std::optional<Trailer> trailer(const QByteArray& bytes);

    // nullopt when the bytes are not a binary property list with a sound trailer and offset table.
    [[nodiscard]] static std::optional<BinaryPropertyList> open(const QByteArray& bytes);

    [[nodiscard]] Ref root() const { return m_root; }

    // The text of a string object (ASCII, UTF-16 or UTF-8); nullopt for any other object.
    [[nodiscard]] std::optional<QString> text(Ref ref) const;
    // The bytes of an ASCII string object, without a copy (dictionary keys); nullopt otherwise.
    [[nodiscard]] std::optional<QLatin1StringView> asciiText(Ref ref) const;

    // An array's members or a dictionary's entries: a count and the object numbers at an index.
    struct Container {
        quint64 count = 0;
        const unsigned char* refs = nullptr;   // count references (arrays); keys then values (dictionaries)
    };
    [[nodiscard]] std::optional<Container> array(Ref ref) const;
    [[nodiscard]] std::optional<Container> dictionary(Ref ref) const;
    // The i-th member of an array (i < count).
    [[nodiscard]] Ref member(const Container& array, quint64 i) const { return refAt(array.refs, i); }
    // The i-th key and value of a dictionary (i < count).
    [[nodiscard]] Ref keyAt(const Container& dict, quint64 i) const { return refAt(dict.refs, i); }
    [[nodiscard]] Ref valueAt(const Container& dict, quint64 i) const { return refAt(dict.refs, dict.count + i); }
    // The value under an ASCII key; nullopt when the object is no dictionary or has no such key.
    [[nodiscard]] std::optional<Ref> value(Ref dict, QLatin1StringView key) const;

private:
    struct Object {
        int type = 0;              // the marker's high four bits
        quint64 count = 0;         // length, in units of the type
        const unsigned char* data = nullptr;
    };
    [[nodiscard]] std::optional<Object> object(Ref ref) const;
    [[nodiscard]] Ref refAt(const unsigned char* refs, quint64 i) const;

    const unsigned char* m_bytes = nullptr;
    quint64 m_contentEnd = 0;   // objects lie in [8, m_contentEnd)
    const unsigned char* m_offsets = nullptr;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    Ref m_root = 0;
};
