/*
 * Runs one exchange from start to delegate call. beginRequest checks the encoding, context and
 * address, wraps the payload in the envelope, builds the headers, posts it and arms the timeout.
 * onFinished sorts the outcome into a failure, a redirect or a body for handleReply, which checks
 * the envelope, command and aversion, decrypts, then validates and decodes. fail keeps only the
 * first failure in result_, and finish runs once: it stops the timer, drops the exchange, calls
 * the delegate and deletes the processor. cancel marks it finished and stopped, so every later
 * path returns early.
 */
#include "protocol/HttpProcessor.h"

#include "protocol/Conventions.h"
#include "protocol/Crypto.h"
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"
#include "protocol/HttpProcessorAddress.h"
#include "protocol/HttpProcessorAttachs.h"
#include "protocol/HttpProcessorEnvelope.h"
#include "protocol/RequestContext.h"

#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/DeviceInfo.h"
#include "platform/HttpExchange.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QUuid>

#include <stdexcept>

namespace {

// Passed to each exchange as maxBodyBytes (16 × 1024 × 1024 = 16,777,216 bytes); a larger reply
// ends in a Transport failure.
constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

// Function-local static, so one hook is shared by every processor; it is replaced by
// setUpdateAlertHook.
std::function<void(const HttpProcessor::UpdateAlert&)>& alertHook() {
    static std::function<void(const HttpProcessor::UpdateAlert&)> hook;
    return hook;
}

// Holds the most recent alert from any processor until clearLastUpdateAlert resets it.
std::optional<HttpProcessor::UpdateAlert>& lastAlert() {
    static std::optional<HttpProcessor::UpdateAlert> alert;
    return alert;
}

// Header values travel as UTF-8 without control characters (no header can be injected).
QByteArray headerValue(const QString& value) {
    QByteArray out = value.toUtf8();
    // Bytes are compared unsigned, so UTF-8 lead and continuation bytes (0x80 and up) survive; for
    // example "a\r\nb" becomes "ab".
    out.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // A null array becomes an empty, non-null one.
    return out.isNull() ? QByteArray("") : out;
}

// Only these five statuses are followed; any other 3xx falls through to the non-2xx failure.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

// The timeout starts from Conventions::kTimeoutSeconds and is read only when beginRequest arms the
// timer, so setTimeoutSeconds must come before that.
HttpProcessor::HttpProcessor(const QByteArray& content, int32_t cmdType)
    : data_(content), cmdType_(cmdType), timeoutSeconds_(Conventions::kTimeoutSeconds) {}

HttpProcessor::HttpProcessor(const DataOutputStream& content, int32_t cmdType)
    : HttpProcessor(content.toByteArray(), cmdType) {}

// Starts with empty data; if serialize throws DataEncodeException, the reason waits in
// encodeError_ until beginRequest reports it.
HttpProcessor::HttpProcessor(const ISerializeObject& record, int32_t cmdType) : HttpProcessor(QByteArray(), cmdType) {
    try {
        data_ = record.serialize();
    } catch (const DataEncodeException& e) {
        encodeError_ = QStringLiteral("request %1 not encoded: %2").arg(cmdType).arg(QString::fromStdString(e.what()));
    }
}

HttpProcessor::~HttpProcessor() { dropReply(); }

void HttpProcessor::setDelegate(QObject* object, HttpProcessorDelegate* delegate) {
    delegateObject_ = object;
    // A delegate without an object is not kept, and delegate() returns null once the QPointer
    // clears.
    delegate_ = object ? delegate : nullptr;
}

HttpProcessorDelegate* HttpProcessor::delegate() const { return delegateObject_ ? delegate_ : nullptr; }

void HttpProcessor::setValidator(std::function<bool(const QByteArray&)> validator) { validator_ = std::move(validator); }

// ---- request ----

void HttpProcessor::beginRequest() {
    if (started_) {
        Log::line(QStringLiteral("HttpProcessor: request %1 already started").arg(cmdType_));
        return;
    }
    started_ = true;
    // cancel() defers deletion until the processor has started, so a processor cancelled before
    // its start is deleted here.
    if (needStop_) {  // cancelled before it started: nothing to send, nobody to tell
        deleteLater();
        return;
    }
    // failLater posts finish, so even an immediate failure reaches the delegate on a later turn,
    // never inside beginRequest.
    if (!encodeError_.isEmpty()) return failLater(HttpFailure::BadRequest, encodeError_);
    const RequestContext* context = RequestContext::current();
    if (!context) return failLater(HttpFailure::NoContext, QStringLiteral("no request context"));

    QString error;
    const auto url = isQuanGuo_ ? HttpProcessorAddress::nationwideUrl(context->protocolSettings(), &error)
                                : HttpProcessorAddress::cityUrl(context->currentCity(), &error);
    if (!url) return failLater(HttpFailure::BadAddress, error);
    try {
        body_ = HttpProcessorEnvelope::encode(cmdType_, data_);
    } catch (const std::exception& e) {
        return failLater(HttpFailure::BadRequest, QString::fromStdString(e.what()));
    }
    // url_, headers_ and body_ are stored because a redirect calls send again with the same
    // headers and body.
    url_ = *url;
    headers_ = buildHeaders(*context);
    send(url_, true);
    // Armed once after the first send, so one deadline covers the whole exchange, redirects
    // included; the exchange itself has no deadline.
    timeoutTimer_ = Timer::scheduledTimer(this, timeoutSeconds_, false, [this] { onTimeout(); });
}

HttpProcessor::Headers HttpProcessor::buildHeaders(const RequestContext& context) const {
    namespace H = Conventions::Header;
    Headers h;
    auto add = [&h](const char* name, const QByteArray& value) { h.append({QByteArray(name), value}); };

    const DeviceInfo& device = DeviceInfo::currentDevice();
    // For example, model "X" with system version "17.0" gives "X_iOS17.0", used for both handset
    // headers.
    const QString handset = device.model() + QLatin1String("_iOS") + device.systemVersion();
    const BundleInfo& bundle = BundleInfo::mainBundle();
    const QVariantMap user = context.user();
    const QString adId = context.advertisingIdentifier();

    add(H::kVersion, Conventions::kFixedVersion);
    add(H::kContentType, Conventions::kContentType);
    add(H::kVisitType, QByteArray::number(Conventions::kVisitType));
    add(H::kHandsetType, headerValue(handset));
    add(H::kHandsetOs, headerValue(handset));
    add(H::kVersionName, headerValue(bundle.shortVersion));
    add(H::kVersionCode, headerValue(bundle.buildVersion));
    add(H::kAversion, Conventions::kAversion);
    // The phone id is the user's "mobile" entry, or the advertising identifier when there is no
    // user.
    add(H::kPhoneId, headerValue(user.isEmpty() ? adId : user.value(QStringLiteral("mobile")).toString()));
    // If signing throws, both the sign and time stamp headers are left out, but the request is
    // still sent.
    try {
        const QString timeStamp = Clock::currentDateTime().toString(QLatin1String(Conventions::kTimeStampFormat));
        // The same time stamp string is signed and sent, so the signature and the header agree.
        const QString signature = sign(data_, timeStamp);
        add(H::kSign, headerValue(signature));
        add(H::kTimeStamp, headerValue(timeStamp));
    } catch (const std::exception& e) {
        Log::line(QStringLiteral("HttpProcessor: no signature: %1").arg(QString::fromStdString(e.what())));
    }
    // The attachs header is built only when there is an advertising identifier, which it carries
    // as imei.
    if (!adId.isEmpty()) {
        const QVariantMap city = context.currentCity();
        add(H::kAttachs, HttpProcessorAttachs::headerValue(context.currentLngReal(), context.currentLatReal(), adId,
                                                           city.value(QStringLiteral("citycode")).toString(),
                                                           city.value(QStringLiteral("cityname")).toString()));
    }
    return h;
}

void HttpProcessor::send(const QUrl& url, bool post) {
    HttpExchange::Request request;
    request.url = url;
    request.method = post ? "POST" : "GET";
    request.headers = headers_;
    if (post) request.body = body_;
    request.maxBodyBytes = kMaxReplyBytes;
    request.deadlineMs = 0;   // the processor's own timer governs
    // Each send makes a new exchange owned by this object. The lambda captures that exchange, so
    // onFinished can tell a stale one from reply_.
    auto* reply = new HttpExchange(request, this);
    reply_ = reply;
    connect(reply, &HttpExchange::finished, this, [this, reply] { onFinished(reply); });
    reply->start();
}

// ---- reply ----

void HttpProcessor::dropReply() {
    if (!reply_) return;
    HttpExchange* reply = reply_;
    reply_ = nullptr;
    // The exchange is disconnected before it is aborted, so nothing it emits while aborting
    // reaches onFinished. reply_ is cleared first, so dropReply cannot act on it twice.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HttpProcessor::onTimeout() {
    if (finished_) return;
    // The exchange is dropped first so its finish cannot race the timeout; finish then calls the
    // delegate.
    dropReply();
    fail(HttpFailure::TimedOut, QStringLiteral("no reply within %1 seconds").arg(timeoutSeconds_));
    finish();
}

void HttpProcessor::onFinished(HttpExchange* reply) {
    // This ignores an exchange superseded by a redirect or dropped, and anything that arrives
    // after finish or cancel.
    if (reply != reply_ || finished_) return;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    // The size limit is checked before the status, because an oversized reply may still carry a
    // valid status.
    if (reply->failure() == HttpExchange::Failure::TooLarge) {
        fail(HttpFailure::Transport, QStringLiteral("reply larger than %1 bytes").arg(kMaxReplyBytes));
        return finish();
    }
    const int status = reply->status();
    // Status 0 means no HTTP response arrived at all.
    if (status == 0) {
        fail(HttpFailure::Transport, reply->errorText());
        return finish();
    }
    // The status is recorded before redirects are handled, because followRedirect reads it to
    // choose GET after a 303.
    result_.statusCode = status;
    if (isRedirect(status)) {
        if (followRedirect(reply)) return;
        return finish();
    }
    if (status < 200 || status > 299) {
        fail(HttpFailure::BadStatus, QStringLiteral("HTTP status %1").arg(status));
        return finish();
    }
    // Checked only after the status is 2xx, so a good status with a broken transfer still fails.
    if (reply->failure() != HttpExchange::Failure::None) {
        fail(HttpFailure::Transport, reply->errorText());
        return finish();
    }
    handleReply(reply->body(), reply);
    finish();
}

bool HttpProcessor::followRedirect(HttpExchange* reply) {
    const QUrl target = reply->url().resolved(QUrl(QString::fromUtf8(reply->header("Location"))));
    // redirects_ is incremented first, so the first redirect is number 1.
    const QString refused = redirectRefusal(reply->url(), target, ++redirects_);
    if (!refused.isEmpty()) {
        fail(HttpFailure::BadStatus, refused);
        return false;
    }
    // As RFC 2616 has it: 303 is fetched with GET, the others repeat the POST with its body.
    send(target, result_.statusCode != 303);
    return true;
}

QString HttpProcessor::redirectRefusal(const QUrl& from, const QUrl& to, int number) {
    const QString scheme = to.scheme();
    // The count is checked first, so a valid target past Conventions::kMaxRedirects is still
    // refused. An https-to-http step is refused; http to https is allowed.
    if (number > Conventions::kMaxRedirects) return QStringLiteral("too many redirects");
    if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("redirect to an unusable address");
    if (from.scheme() == QLatin1String("https") && scheme == QLatin1String("http"))
        return QStringLiteral("redirect from https to http");
    return {};
}

void HttpProcessor::handleReply(const QByteArray& body, const HttpExchange* reply) {
    namespace H = Conventions::Header;
    // The body is capped at 16 MiB, so its size fits in 32 bits.
    recLen_ = static_cast<int32_t>(body.size());
    QString error;
    const auto envelope = HttpProcessorEnvelope::decode(body, &error);
    // Each failure here only records itself and returns; onFinished calls finish afterwards.
    if (!envelope) return fail(HttpFailure::BadEnvelope, error);
    if (envelope->cmdType != cmdType_)
        return fail(HttpFailure::CommandMismatch,
                    QStringLiteral("reply command %1 to request %2").arg(envelope->cmdType).arg(cmdType_));

    const QString aversion = QString::fromUtf8(reply->header(H::kAversion));
    const RequestContext* context = RequestContext::current();
    // Without a context, the only accepted version is Conventions::kAversion.
    const QStringList supported = context ? context->encryptSupportVersions()
                                          : QStringList{QLatin1String(Conventions::kAversion)};
    // A reply with no aversion header is accepted.
    if (!aversion.isEmpty() && !supported.contains(aversion)) {
        raiseUpdateAlert(aversion);
        return fail(HttpFailure::UnsupportedVersion, QStringLiteral("unsupported aversion %1").arg(aversion));
    }

    QByteArray payload = envelope->payload;
    const QString token = QString::fromUtf8(reply->header(H::kToken));
    const QString sessionId = QString::fromUtf8(reply->header(H::kSessionId));
    const QString signature = QString::fromUtf8(reply->header(H::kSignature));
    // All three headers mean an encrypted payload, none means plain text, and one or two is a
    // Decryption failure.
    const int keyHeaders = int(!token.isEmpty()) + int(!sessionId.isEmpty()) + int(!signature.isEmpty());
    if (keyHeaders == 3) {
        const auto plain = decryptData(payload, token, sessionId, signature);
        if (!plain) return fail(HttpFailure::Decryption, QStringLiteral("payload does not decrypt"));
        payload = *plain;
        result_.encrypted = true;
    } else if (keyHeaders != 0) {
        return fail(HttpFailure::Decryption, QStringLiteral("incomplete encryption headers"));
    }
    Log::line(QStringLiteral("指令码：%1").arg(envelope->cmdType));

    try {
        // The validator runs before the decoder, and an exception from either becomes a Decode
        // failure.
        if (validator_ && !validator_(payload))
            return fail(HttpFailure::Decode, QStringLiteral("reply payload refused by its check"));
        if (decoder_) decoded_ = decoder_(payload);
    } catch (const std::exception& e) {
        return fail(HttpFailure::Decode, QString::fromStdString(e.what()));
    }
    // payload_ is set only on this success path; on failure it stays empty.
    payload_ = payload;
}

void HttpProcessor::raiseUpdateAlert(const QString& aversion) {
    const RequestContext* context = RequestContext::current();
    UpdateAlert alert;
    alert.message = QStringLiteral("此版本不受支持，是否更新至最新版本？");
    alert.cancelTitle = QStringLiteral("否");
    alert.confirmTitle = QStringLiteral("是");
    // Without a context, storeAddress stays empty.
    alert.storeAddress = context ? context->protocolSettings().storeAddressFor(context->appStoreIdentifier()) : QString();
    alert.aversion = aversion;
    // The alert is stored at once; the hook runs only on a later turn and reads alertHook then, so
    // a hook installed in between still receives it. With no hook, nothing is shown.
    lastAlert() = alert;
    Log::line(alert.message);
    RunLoop::post(QCoreApplication::instance(), [alert] {
        if (alertHook()) alertHook()(alert);
    });
}

// ---- completion ----

void HttpProcessor::fail(HttpFailure failure, const QString& text) {
    // The first failure wins; for example, a Decode failure recorded earlier is not overwritten by
    // a later one.
    if (result_.failure != HttpFailure::None) return;
    result_.failure = failure;
    result_.errorText = text;
}

void HttpProcessor::failLater(HttpFailure failure, const QString& text) {
    fail(failure, text);
    RunLoop::post(this, [this] { finish(); });
}

void HttpProcessor::finish() {
    if (finished_) return;
    finished_ = true;
    if (timeoutTimer_) timeoutTimer_->invalidate();
    dropReply();
    if (result_.failure != HttpFailure::None) {
        Log::line(QStringLiteral("http错误内容:%1").arg(result_.errorText));
        Log::line(QStringLiteral("http请求失败， 响应错误：%1 (command %2, status %3)")
                      .arg(QLatin1String(toString(result_.failure)))
                      .arg(cmdType_)
                      .arg(result_.statusCode));
    }
    // The delegate may delete the processor during its call; the QPointer detects that, and
    // deleteLater is skipped.
    QPointer<HttpProcessor> self(this);
    // No delegate is called after cancel or once the delegate's object is gone.
    if (!needStop_ && delegateObject_ && delegate_) {
        if (result_.failure == HttpFailure::None)
            delegate_->HttpRequestSucess(result_, payload_, cmdType_, this);
        else
            delegate_->HttpRequestFaild(result_, this);
    }
    if (self) deleteLater();
}

void HttpProcessor::cancel() {
    if (finished_) return;
    needStop_ = true;
    // finished_ makes the pending posted finish, the timeout and onFinished all return early.
    finished_ = true;
    delegateObject_ = nullptr;
    delegate_ = nullptr;
    if (timeoutTimer_) timeoutTimer_->invalidate();
    dropReply();
    if (started_) deleteLater();
}

// ---- helpers ----

QString HttpProcessor::sign(const QByteArray& data, const QString& timeStamp) const {
    const RequestContext* context = RequestContext::current();
    const QString signText = context ? context->protocolSettings().signText : QString();
    // This also throws when there is no request context, since the sign text is then empty;
    // buildHeaders catches it.
    if (signText.isEmpty()) throw std::invalid_argument("no signature text configured");
    // A fresh UUID gives a new nonce on every call.
    return Crypto::requestSignature(data, timeStamp, Crypto::requestNonce(uuid()), signText);
}

std::optional<QByteArray> HttpProcessor::decryptData(const QByteArray& data, const QString& token,
                                                     const QString& sessionId, const QString& signature) const {
    // The signature header goes both into the key and as the third argument of aes128_decrypt; an
    // empty result becomes a Decryption failure.
    return Crypto::aes128_decrypt(data, Crypto::replyKey(token, sessionId, signature), signature);
}

QString HttpProcessor::reveserString(const QString& text) { return Crypto::reversed(text); }

QString HttpProcessor::uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// toHex gives lower case; for example bytes 0x0A 0xFF become "0aff".
QString HttpProcessor::hexStringFromData(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// Replaces any previous hook; an empty function turns alerts off.
void HttpProcessor::setUpdateAlertHook(std::function<void(const UpdateAlert&)> hook) { alertHook() = std::move(hook); }

std::optional<HttpProcessor::UpdateAlert> HttpProcessor::lastUpdateAlert() { return lastAlert(); }

void HttpProcessor::clearLastUpdateAlert() { lastAlert().reset(); }
