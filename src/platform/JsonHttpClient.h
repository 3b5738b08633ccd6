#pragma once
// One JSON request over plain HTTP GET (the user centre, the top-up service): the reply body
// must be a JSON object. Used like this:
//
//     auto* request = new JsonHttpClient(JsonHttpClient::address(base, "/user/login",
//                                        {{"mobile", mobile}, {"password", digest}}), kLoginTag);
//     request->setDelegate(this);          // a QObject that is also a JsonHttpDelegate
//     request->startAsynchronous();
//
// Threads: main thread only. Ownership: created with new; before startAsynchronous() the
// creator owns it, from then on it owns itself: it ends in exactly one delegate call (none
// after cancel() or once the delegate object is gone), always on a later turn of the main loop
// than the call that started it, and deletes itself after that call returns. Hold it as
// QPointer if you need to cancel it.
//
// Tag: an integer of the caller's choosing that tells its requests apart (tag()).
// Time-out: timeoutSeconds() (default kDefaultTimeoutSeconds) on the platform Timer, so tests
// move it with RunLoop::advance. Size cap: a body larger than maxReplyBytes() (default
// kDefaultMaxReplyBytes) is a failure, counted as it arrives (HttpExchange). Failure kinds:
// see JsonHttpFailure.
//
// The request address is never logged nor put into errorText(): its query may carry a
// password digest or a mobile number.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <concepts>

class HttpExchange;
class Timer;
class JsonHttpClient;

enum class JsonHttpFailure {
    None,
    BadAddress,  // not an http address with a host
    Transport,   // refused, reset, closed early
    TimedOut,
    BadStatus,   // final status outside 2xx
    TooLarge,    // body above the size cap
    NotJson,     // body is not one JSON object
};

[[nodiscard]] const char* toString(JsonHttpFailure failure);

// The receiver of a request's outcome: exactly one of the two is called (see JsonHttpClient).
class JsonHttpDelegate {
public:
    virtual void requestFinished(JsonHttpClient* request) = 0;
    virtual void requestFailed(JsonHttpClient* request) = 0;

protected:
    JsonHttpDelegate() = default;
    virtual ~JsonHttpDelegate() = default;
};

template <typename D>
concept JsonHttpDelegateObject = std::derived_from<D, QObject> && std::derived_from<D, JsonHttpDelegate>;

class JsonHttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultTimeoutSeconds = 15.0;
    static constexpr qint64 kDefaultMaxReplyBytes = 256 * 1024;

    using Query = QList<QPair<QString, QString>>;

    explicit JsonHttpClient(const QUrl& url, int tag = 0);
    ~JsonHttpClient() override;

    // base (scheme, host, port) + path + "?" + name=value pairs, every value percent-encoded on
    // its own (so "a&b=c", "#", "+", spaces and Chinese arrive unchanged).
    [[nodiscard]] static QUrl address(const QUrl& base, const QString& path, const Query& query);

    // Held weakly: never called once its object is destroyed.
    template <JsonHttpDelegateObject D> void setDelegate(D* delegate) { setDelegate(delegate, delegate); }
    void setDelegate(QObject* object, JsonHttpDelegate* delegate);

    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] double timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(double seconds) { m_timeoutSeconds = seconds; }
    [[nodiscard]] qint64 maxReplyBytes() const { return m_maxReplyBytes; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    [[nodiscard]] const QUrl& url() const { return m_url; }

    // Starts the GET; returns at once. Called once.
    void startAsynchronous();
    // No delegate call after this; the request deletes itself.
    void cancel();

    // Outcome, valid inside the delegate call.
    [[nodiscard]] int responseStatusCode() const { return m_status; }   // 0 when none arrived
    [[nodiscard]] const QByteArray& responseData() const { return m_body; }
    [[nodiscard]] const QJsonObject& responseObject() const { return m_object; }
    [[nodiscard]] JsonHttpFailure failure() const { return m_failure; }
    [[nodiscard]] const QString& errorText() const { return m_errorText; }   // never the address

    // Tests: requests started so far (whatever their outcome).
    [[nodiscard]] static int startedCount();
    // Tests: requests put on the network so far, and those of them still waiting for their answer.
    [[nodiscard]] static int sentCount();
    [[nodiscard]] static int inFlightCount();

private:
    void onFinished();
    void onTimeout();
    void fail(JsonHttpFailure failure, const QString& text);
    void failLater(JsonHttpFailure failure, const QString& text);
    void finish(bool ok);
    void dropReply();

    QUrl m_url;
    int m_tag = 0;
    double m_timeoutSeconds = kDefaultTimeoutSeconds;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
    QPointer<QObject> m_delegateObject;
    JsonHttpDelegate* m_delegate = nullptr;
    bool m_started = false;
    bool m_over = false;
    bool m_inFlight = false;
    QPointer<HttpExchange> m_reply;
    QPointer<Timer> m_timer;
    int m_status = 0;
    QByteArray m_body;
    QJsonObject m_object;
    JsonHttpFailure m_failure = JsonHttpFailure::None;
    QString m_errorText;
};
