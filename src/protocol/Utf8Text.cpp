#include "protocol/Utf8Text.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Utf8Text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool inRange(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

// The length of the sequence a lead byte starts and the range its second byte must be in
// (the rest are continuation bytes); 0 for a byte that starts none.
struct Lead {
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
};

Lead leadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2};
    if (b == 0xE0) return {3, 0xA0, 0xBF};   // shorter forms are overlong
    if (b >= 0xE1 && b <= 0xEF) return {3};  // ED A0..BF: surrogates, read as such below
    if (b == 0xF0) return {4, 0x90, 0xBF};   // shorter forms are overlong
    if (b >= 0xF1 && b <= 0xF3) return {4};
    if (b == 0xF4) return {4, 0x80, 0x8F};   // nothing past U+10FFFF
    return {};                               // ASCII is handled before; C0, C1, F5..FF, 80..BF
}

// Decodes into out (room for size units: no form yields more units than bytes); returns the
// number of units written.
qsizetype decodeInto(const unsigned char* p, qsizetype n, char16_t* out) {
    qsizetype i = 0, o = 0;
    while (i < n) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            out[o++] = b0;
            ++i;
            continue;
        }
        // Well-formed standard forms first: two bytes, and three bytes outside the surrogates
        // (CJK texts are almost all of them). Anything else takes the careful way below.
        if (i + 1 < n && isContinuation(p[i + 1])) {
            const unsigned char b1 = p[i + 1];
            if (b0 >= 0xC2 && b0 <= 0xDF) {
                out[o++] = static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
                i += 2;
                continue;
            }
            if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < n && isContinuation(p[i + 2]) && (b0 != 0xE0 || b1 >= 0xA0) &&
                (b0 != 0xED || b1 <= 0x9F)) {
                out[o++] = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (p[i + 2] & 0x3F));
                i += 3;
                continue;
            }
        }
        if (b0 == 0xC0 && i + 1 < n && p[i + 1] == 0x80) {   // NUL in its two-byte form
            out[o++] = 0;
            i += 2;
            continue;
        }
        const Lead lead = leadOf(b0);
        // The well-formed part: the lead byte and the bytes after it that fit.
        int taken = 1;
        if (lead.length > 0 && i + 1 < n && inRange(p[i + 1], lead.low, lead.high)) {
            taken = 2;
            while (taken < lead.length && i + taken < n && isContinuation(p[i + taken])) ++taken;
        }
        if (taken < lead.length || lead.length == 0) {
            out[o++] = kReplacement;
            i += taken;
            continue;
        }
        char32_t c = b0 & (0x7F >> lead.length);
        for (int k = 1; k < lead.length; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        if (c >= 0x10000) {
            out[o++] = static_cast<char16_t>(0xD7C0 + (c >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 5 < n && p[i + 3] == 0xED && inRange(p[i + 4], 0xB0, 0xBF) &&
                   isContinuation(p[i + 5])) {
            // A high and a low surrogate in three bytes each: one character, as Java writes it.
            out[o++] = static_cast<char16_t>(c);
            out[o++] = static_cast<char16_t>(0xD000 | ((p[i + 4] & 0x3F) << 6) | (p[i + 5] & 0x3F));
            i += 6;
            continue;
        } else {
            out[o++] = c >= 0xD800 && c <= 0xDFFF ? kReplacement : static_cast<char16_t>(c);   // a lone surrogate
        }
        i += lead.length;
    }
    return o;
}

// The ASCII run at the start, 32 bytes at a time while it lasts.
qsizetype asciiPrefix(const unsigned char* p, qsizetype size) {
    qsizetype ascii = 0;
    for (uint64_t w[4]; ascii + 32 <= size; ascii += 32) {
        std::memcpy(w, p + ascii, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
    }
    for (uint64_t word = 0; ascii + 8 <= size; ascii += 8) {
        std::memcpy(&word, p + ascii, 8);
        if (word & 0x8080808080808080ULL) break;
    }
    while (ascii < size && p[ascii] < 0x80) ++ascii;
    return ascii;
}

QString decodeFresh(const unsigned char* p, qsizetype size) {
    const qsizetype ascii = asciiPrefix(p, size);
    if (ascii == size) return QString::fromLatin1(reinterpret_cast<const char*>(p), size);
    // Decoded into a reused buffer first, so the text gets one allocation of its exact size.
    thread_local std::vector<char16_t> buffer;
    if (static_cast<qsizetype>(buffer.size()) < size) buffer.resize(static_cast<size_t>(size));
    for (qsizetype k = 0; k < ascii; ++k) buffer[k] = p[k];
    const qsizetype units = ascii + decodeInto(p + ascii, size - ascii, buffer.data() + ascii);
    return QString(reinterpret_cast<const QChar*>(buffer.data()), units);
}

// Short texts kept for good: each is copied once, with a terminating 0, into storage that lives
// as long as the process and is never written again, and handed out as a view of it, so copying
// and releasing one touches no reference count. Bounded: once the storage is full, texts are
// kept the counted way.
class LastingTexts {
public:
    static constexpr qsizetype kUnits = qsizetype(1) << 20;

    // A view of a lasting copy of text, or a null text when the storage has no room for it.
    static QString keep(const QString& text) {
        const qsizetype n = text.size() + 1;
        if (used_.load(std::memory_order_relaxed) + n > kUnits) return {};
        const qsizetype start = used_.fetch_add(n, std::memory_order_relaxed);
        if (start + n > kUnits) return {};
        std::memcpy(storage_ + start, text.constData(), static_cast<size_t>(text.size()) * sizeof(char16_t));
        storage_[start + n - 1] = 0;
        return QString::fromRawData(reinterpret_cast<const QChar*>(storage_ + start), n - 1);
    }

private:
    static inline char16_t storage_[kUnits];
    static inline std::atomic<qsizetype> used_{0};
};

template <typename W> W wordAt(const unsigned char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether n bytes at a and b are the same, a word at a time (the last word may overlap).
bool sameBytes(const unsigned char* a, const unsigned char* b, qsizetype n) {
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 < n; i += 8)
            if (wordAt<uint64_t>(a + i) != wordAt<uint64_t>(b + i)) return false;
        return wordAt<uint64_t>(a + n - 8) == wordAt<uint64_t>(b + n - 8);
    }
    if (n >= 4) return wordAt<uint32_t>(a) == wordAt<uint32_t>(b) && wordAt<uint32_t>(a + n - 4) == wordAt<uint32_t>(b + n - 4);
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Short texts recur in every reply and every refresh (stop names, plates, times, a line's own
// texts): the last ones decoded are kept with their bytes, per thread, in pairs of slots, and a
// text of the same bytes shares one instead of being decoded and allocated again. A new text
// takes the first slot of its pair and moves the one there to the second, so two texts of one
// reply that meet in a pair both stay.
struct RecentText {
    static constexpr qsizetype kMaxBytes = 48;
    static constexpr size_t kSlots = 1024;

    qsizetype size = 0;
    unsigned char bytes[kMaxBytes];
    QString text;

    [[nodiscard]] bool matches(const unsigned char* p, qsizetype n) const {
        return size == n && sameBytes(bytes, p, n);
    }
    void remember(const unsigned char* p, qsizetype n, const QString& decoded) {
        size = n;
        std::memcpy(bytes, p, static_cast<size_t>(n));
        text = decoded;
    }
};

// Every input bit reaches every output bit (texts of one reply often differ only in their
// last bytes, which land in the high bits of a word).
uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// The first slot of the text's pair.
RecentText* recentPairFor(const unsigned char* p, qsizetype n) {
    thread_local std::unique_ptr<RecentText[]> table(new RecentText[RecentText::kSlots]);
    // The first and last eight bytes (overlapping in a short text) and the length, mixed.
    uint64_t a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else {
        for (qsizetype i = 0; i < n; ++i) a = (a << 8) | p[i];
    }
    return &table[mix(a ^ mix(b + static_cast<uint64_t>(n))) & (RecentText::kSlots - 2)];
}

// A line's long texts (its stop names and positions, its shape) come back unchanged in every
// refresh: the last few decoded are kept with their bytes, per thread, and the same bytes share
// them. Round-robin over a few slots, so at most kSlots wire texts (65,535 bytes at most) stay.
class RecentLongTexts {
public:
    static constexpr size_t kSlots = 8;

    // The length and three words (first, middle, last) of a text longer than eight bytes.
    static uint64_t keyOf(const unsigned char* p, qsizetype n) {
        uint64_t a = 0, b = 0, c = 0;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n / 2 - 4, 8);
        std::memcpy(&c, p + n - 8, 8);
        return mix(a ^ mix(b ^ mix(c + static_cast<uint64_t>(n))));
    }
    [[nodiscard]] const QString* find(const unsigned char* p, qsizetype n, uint64_t key) const {
        for (const Entry& e : entries_)
            if (e.key == key && e.bytes.size() == n && std::memcmp(e.bytes.constData(), p, static_cast<size_t>(n)) == 0)
                return &e.text;
        return nullptr;
    }
    void remember(const unsigned char* p, qsizetype n, uint64_t key, const QString& text) {
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kSlots;
        e.key = key;
        e.bytes.resize(n);
        std::memcpy(e.bytes.data(), p, static_cast<size_t>(n));
        e.text = text;
    }

private:
    struct Entry {
        uint64_t key = 0;
        QByteArray bytes;
        QString text;
    };
    std::array<Entry, kSlots> entries_;
    size_t next_ = 0;
};

}  // namespace

QString decode(const char* bytes, qsizetype size) {
    if (size <= 0) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (size == 1 && p[0] < 0x80) {
        // One ASCII character (status codes, flags, directions): a view of static storage (each
        // character followed by a 0), so neither decoding nor copying nor freeing it touches a
        // reference count.
        static constexpr auto units = [] {
            std::array<char16_t, 256> u{};
            for (size_t c = 0; c < 128; ++c) u[2 * c] = static_cast<char16_t>(c);
            return u;
        }();
        return QString::fromRawData(reinterpret_cast<const QChar*>(&units[2 * size_t{p[0]}]), 1);
    }
    if (size <= RecentText::kMaxBytes) {
        RecentText* pair = recentPairFor(p, size);
        if (pair[0].matches(p, size)) return pair[0].text;
        if (pair[1].matches(p, size)) return pair[1].text;
        QString text = decodeFresh(p, size);
        if (QString lasting = LastingTexts::keep(text); !lasting.isNull()) text = lasting;
        pair[1] = std::move(pair[0]);
        pair[0].remember(p, size, text);
        return text;
    }
    thread_local RecentLongTexts longTexts;
    const uint64_t key = RecentLongTexts::keyOf(p, size);
    if (const QString* known = longTexts.find(p, size, key)) return *known;
    QString text = decodeFresh(p, size);
    longTexts.remember(p, size, key, text);
    return text;
}

}  // namespace Utf8Text
