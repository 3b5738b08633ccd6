#pragma once
// The receiver of a request's outcome. Exactly one of the two operations is called per
// exchange, on the main thread, on a later turn than beginRequest(); neither is called after
// the receiver is gone or the request was cancelled. Both do nothing unless overridden.
#include <QByteArray>
#include <QString>
#include <cstdint>

class HttpProcessor;

enum class HttpFailure {
    None,
    NoContext,           // no RequestContext installed
    BadAddress,          // no city, or an unsafe host / port / directory
    BadRequest,          // the request record does not encode (a text over 65,535 bytes ...)
    Transport,           // connection refused, reset, TLS error, reply too large ...
    TimedOut,
    BadStatus,           // final status outside 2xx (also a refused redirect)
    BadEnvelope,         // reply body ends early or has bytes after the payload block
    CommandMismatch,     // reply's command type differs from the request's
    Decryption,          // encrypted payload that does not decrypt, or incomplete key headers
    UnsupportedVersion,  // "aversion" not among the supported encryption versions
    Decode,              // the sender's decode check refused the payload
};

[[nodiscard]] inline const char* toString(HttpFailure f) {
    switch (f) {
    case HttpFailure::None: return "none";
    case HttpFailure::NoContext: return "no context";
    case HttpFailure::BadAddress: return "bad address";
    case HttpFailure::BadRequest: return "bad request";
    case HttpFailure::Transport: return "transport error";
    case HttpFailure::TimedOut: return "timed out";
    case HttpFailure::BadStatus: return "bad status";
    case HttpFailure::BadEnvelope: return "bad envelope";
    case HttpFailure::CommandMismatch: return "command mismatch";
    case HttpFailure::Decryption: return "decryption failed";
    case HttpFailure::UnsupportedVersion: return "unsupported version";
    case HttpFailure::Decode: return "decode failed";
    }
    return "unknown";
}

// What is known of the finished exchange; the first argument of both delegate operations.
struct HttpReply {
    int statusCode = 0;  // final HTTP status, 0 when none arrived
    HttpFailure failure = HttpFailure::None;
    QString errorText;   // empty on success
    bool encrypted = false;
};

class HttpProcessorDelegate {
public:
    // sourceBin is the (decrypted) reply payload; commandType the exchange's command type.
    virtual void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                                   HttpProcessor* processor) {}
    virtual void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {}

protected:
    HttpProcessorDelegate() = default;
    virtual ~HttpProcessorDelegate() = default;
};
