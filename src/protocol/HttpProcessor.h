#pragma once
// One request to the bus server: the payload and command type go out as an envelope with the
// identifying headers and the signature, to the current city's server or the nationwide one;
// the reply is checked, decrypted when it is encrypted, optionally decoded, and handed to the
// delegate.
//
// Ownership and threads: main thread only. Created with new; before beginRequest() the creator
// owns it, from beginRequest() on it owns itself, ends in exactly one delegate call (none after
// cancel() or once the delegate object is gone) on a later turn, and deletes itself afterwards.
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/ISerializeObject.h"
#include "protocol/WireRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>

class DataOutputStream;
class HttpExchange;
class RequestContext;
class Timer;

template <typename D>
concept HttpDelegateObject = std::derived_from<D, QObject> && std::derived_from<D, HttpProcessorDelegate>;

class HttpProcessor : public QObject {
    Q_OBJECT
public:
    HttpProcessor(const QByteArray& content, int32_t cmdType);
    HttpProcessor(const DataOutputStream& content, int32_t cmdType);
    // Encodes the record here: one that does not encode (a text over 65,535 bytes) is not
    // sent, and beginRequest() ends in HttpFailure::BadRequest instead of an exception.
    HttpProcessor(const ISerializeObject& record, int32_t cmdType);
    template <HttpDelegateObject D>
    HttpProcessor(const ISerializeObject& record, int32_t cmdType, D* delegate) : HttpProcessor(record, cmdType) {
        setDelegate(delegate);
    }
    template <HttpDelegateObject D>
    HttpProcessor(const QByteArray& content, int32_t cmdType, D* delegate) : HttpProcessor(content, cmdType) {
        setDelegate(delegate);
    }
    template <HttpDelegateObject D>
    HttpProcessor(const DataOutputStream& content, int32_t cmdType, D* delegate) : HttpProcessor(content, cmdType) {
        setDelegate(delegate);
    }
    ~HttpProcessor() override;

    // The delegate is held weakly: once its object is destroyed it is never called.
    template <HttpDelegateObject D> void setDelegate(D* delegate) { setDelegate(delegate, delegate); }
    void setDelegate(QObject* object, HttpProcessorDelegate* delegate);
    [[nodiscard]] HttpProcessorDelegate* delegate() const;

    [[nodiscard]] const QByteArray& data() const { return data_; }
    [[nodiscard]] int32_t cmdType() const { return cmdType_; }
    void setCmdType(int32_t cmdType) { cmdType_ = cmdType; }
    [[nodiscard]] bool isQuanGuo() const { return isQuanGuo_; }
    void setIsQuanGuo(bool on) { isQuanGuo_ = on; }
    // Set by cancel(); a stopped processor drops its reply without a delegate call.
    [[nodiscard]] bool needStop() const { return needStop_; }
    [[nodiscard]] int32_t RecLen() const { return recLen_; }  // length of the reply body
    [[nodiscard]] int32_t uniTag() const { return uniTag_; }
    void setUniTag(int32_t tag) { uniTag_ = tag; }
    [[nodiscard]] const QVariant& requestParam() const { return requestParam_; }
    void setRequestParam(const QVariant& param) { requestParam_ = param; }

    // Decode check: the reply payload must pass it, or the exchange fails with HttpFailure::Decode.
    // An exception thrown by the check counts as a refusal and never reaches the delegate.
    void setValidator(std::function<bool(const QByteArray&)> validator);
    // Decodes the payload as T before success is reported; the delegate reads it with reply<T>().
    template <wire::Decodable T> void expectReply() {
        decoder_ = [](const QByteArray& bytes) -> std::any { return T::deserialize(bytes); };
    }
    template <typename T> [[nodiscard]] const T* reply() const { return std::any_cast<T>(&decoded_); }

    // Why a redirect from `from` to `to`, the number-th of one exchange (from 1), is not
    // followed; empty when it is.
    [[nodiscard]] static QString redirectRefusal(const QUrl& from, const QUrl& to, int number);

    [[nodiscard]] const HttpReply& result() const { return result_; }
    [[nodiscard]] double timeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(double seconds) { timeoutSeconds_ = seconds; }

    // Builds and starts the request; returns at once. Called once.
    void beginRequest();
    // Stops the request in flight; no delegate operation is called afterwards.
    void cancel();

    // The "sign" header for a payload and time stamp (see Crypto::requestSignature); throws
    // std::invalid_argument when no signature text is configured.
    [[nodiscard]] QString sign(const QByteArray& data, const QString& timeStamp) const;
    // Decrypts a reply payload with the key of its "token", "sessionId" and "signature" headers.
    [[nodiscard]] std::optional<QByteArray> decryptData(const QByteArray& data, const QString& token,
                                                        const QString& sessionId, const QString& signature) const;
    [[nodiscard]] static QString reveserString(const QString& text);
    // A new UUID: upper-case hexadecimal in groups of 8-4-4-4-12.
    [[nodiscard]] static QString uuid();
    [[nodiscard]] static QString hexStringFromData(const QByteArray& bytes);

    // The two-button alert shown when the server speaks an unsupported "aversion".
    struct UpdateAlert {
        QString message;
        QString cancelTitle;
        QString confirmTitle;
        QString storeAddress;  // opened by the confirm button; empty when unknown
        QString aversion;      // what the server announced
    };
    // The shell shows the alert; the hook runs on a later turn of the main loop.
    static void setUpdateAlertHook(std::function<void(const UpdateAlert&)> hook);
    [[nodiscard]] static std::optional<UpdateAlert> lastUpdateAlert();
    static void clearLastUpdateAlert();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    [[nodiscard]] Headers buildHeaders(const RequestContext& context) const;
    void send(const QUrl& url, bool post);
    void onFinished(HttpExchange* reply);
    void onTimeout();
    bool followRedirect(HttpExchange* reply);
    void handleReply(const QByteArray& body, const HttpExchange* reply);
    void raiseUpdateAlert(const QString& aversion);
    void fail(HttpFailure failure, const QString& text);
    void failLater(HttpFailure failure, const QString& text);
    void finish();
    void dropReply();

    QByteArray data_;
    QString encodeError_;   // why the record handed to the constructor did not encode
    int32_t cmdType_ = 0;
    bool isQuanGuo_ = false;
    bool needStop_ = false;
    int32_t recLen_ = 0;
    int32_t uniTag_ = 0;
    QVariant requestParam_;

    QPointer<QObject> delegateObject_;
    HttpProcessorDelegate* delegate_ = nullptr;
    std::function<bool(const QByteArray&)> validator_;
    std::function<std::any(const QByteArray&)> decoder_;
    std::any decoded_;

    double timeoutSeconds_;
    bool started_ = false;
    bool finished_ = false;
    int redirects_ = 0;
    QUrl url_;
    Headers headers_;
    QByteArray body_;
    QPointer<HttpExchange> reply_;
    QPointer<Timer> timeoutTimer_;
    HttpReply result_;
    QByteArray payload_;
};
