#pragma once
// Conventions of the bus-server exchange shared by the application and the simulated server:
// addresses, header names and fixed values, the envelope, the signature's parts, status codes.
#include <cstdint>

namespace Conventions {

// Address: http://<host>:<port>/<dir>/<kServletPath>
inline constexpr char kServletPath[] = "servlet/VexaServer.HttpPool.HttpHandlerServlet";
inline constexpr char kNationwideDir[] = "TrovuServer";
inline constexpr char kScheme[] = "http";

// Request headers, in the order they are added.
namespace Header {
inline constexpr char kVersion[] = "version";
inline constexpr char kContentType[] = "Content-Type";
inline constexpr char kVisitType[] = "visittype";
inline constexpr char kHandsetType[] = "handset-type";
inline constexpr char kHandsetOs[] = "handset-os";
inline constexpr char kVersionName[] = "version-name";
inline constexpr char kVersionCode[] = "version-code";
inline constexpr char kAversion[] = "aversion";
inline constexpr char kPhoneId[] = "trovu-phoneid";
inline constexpr char kSign[] = "sign";
inline constexpr char kTimeStamp[] = "timeStamp";
inline constexpr char kAttachs[] = "attachs";
// Reply headers: the three that mark an encrypted payload, and "aversion".
inline constexpr char kToken[] = "token";
inline constexpr char kSessionId[] = "sessionId";
inline constexpr char kSignature[] = "signature";
}  // namespace Header

inline constexpr char kFixedVersion[] = "22-Jun-2001/11:30:00-CST";
inline constexpr char kContentType[] = "application/octet-stream";
inline constexpr int32_t kVisitType = 5;
inline constexpr char kAversion[] = "1.0";
inline constexpr char kHandsetFormat[] = "%1_iOS%2";  // model, system version
inline constexpr char kTimeStampFormat[] = "yyyyMMddHHmmss";
// A server accepts a time stamp within this many seconds of its own local time, either way,
// and each signature nonce once within that window.
inline constexpr int kTimeStampWindowSeconds = 300;

// Signature: nonce (16 hex digits cut from a fresh UUID at this offset) and digest, "|"-joined.
inline constexpr char kSignSeparator = '|';
inline constexpr int kNonceOffset = 8;
inline constexpr int kNonceLength = 16;

// Transport.
inline constexpr double kTimeoutSeconds = 15.0;
inline constexpr int kMaxRedirects = 5;

// Statuses the bus server answers with (2xx is success; anything else fails the exchange).
inline constexpr int kStatusOk = 200;
inline constexpr int kStatusBadEnvelope = 400;    // envelope or request record does not decode
inline constexpr int kStatusBadSignature = 403;   // "sign"/"timeStamp" missing, wrong, stale or replayed
inline constexpr int kStatusNotFound = 404;       // not the servlet path
inline constexpr int kStatusBadMethod = 405;      // not POST
inline constexpr int kStatusTooLarge = 413;       // request over the server's size cap
inline constexpr int kStatusUnknownCommand = 501; // no handler for the command type

// Length of the reply's random header values (token, sessionId, signature), in hex digits.
inline constexpr int kReplyHeaderHexDigits = 32;

}  // namespace Conventions
