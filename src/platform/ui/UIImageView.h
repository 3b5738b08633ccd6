#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>

class Timer;

// A picture shown by name (see UIImage). Keeps the name so tests can read what is shown.
// It can also play a list of pictures in turn (animationImageNames over animationDuration
// seconds, repeating) on a platform Timer it owns, so virtual time drives it in tests.
class UIImageView : public QLabel {
    Q_OBJECT
public:
    explicit UIImageView(QWidget* parent = nullptr);
    explicit UIImageView(const QString& imageName, QWidget* parent = nullptr);

    void setImageNamed(const QString& name);   // empty clears
    void setImage(const QPixmap& pixmap);      // a picture made in code (name cleared)
    [[nodiscard]] QString imageName() const { return m_name; }
    [[nodiscard]] bool hasImage() const { return !pixmap().isNull(); }

    // --- animation
    void setAnimationImageNames(const QStringList& names) { m_frames = names; }
    [[nodiscard]] const QStringList& animationImageNames() const { return m_frames; }
    void setAnimationDuration(double seconds) { m_duration = seconds; }
    [[nodiscard]] double animationDuration() const { return m_duration; }
    // Shows the frames in turn from the first; nothing without frames. The picture set with
    // setImageNamed comes back when it stops.
    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return !m_animation.isNull(); }

private:
    void showFrame(const QString& name);

    QString m_name;
    QStringList m_frames;
    double m_duration = 0;
    int m_frame = 0;
    QPointer<Timer> m_animation;
};
