#pragma once
// The camera picture of a session: the device's latest frame, filling the widget with its
// aspect kept (cut at the sides). Main thread only.
#include <QImage>
#include <QPointer>
#include <QWidget>

class AVCaptureSession;

class AVCaptureVideoPreviewLayer : public QWidget {
    Q_OBJECT
public:
    explicit AVCaptureVideoPreviewLayer(AVCaptureSession* session, QWidget* parent = nullptr);
    [[nodiscard]] AVCaptureSession* session() const { return m_session; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AVCaptureSession> m_session;
    QImage m_frame;
};
