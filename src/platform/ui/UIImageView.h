#pragma once

#include <QLabel>

// A picture shown by name (see UIImage). Keeps the name so tests can read what is shown.
class UIImageView : public QLabel {
    Q_OBJECT
public:
    explicit UIImageView(QWidget* parent = nullptr);
    explicit UIImageView(const QString& imageName, QWidget* parent = nullptr);

    void setImageNamed(const QString& name);   // empty clears
    void setImage(const QPixmap& pixmap);      // a picture made in code (name cleared)
    [[nodiscard]] QString imageName() const { return m_name; }
    [[nodiscard]] bool hasImage() const { return !pixmap().isNull(); }

private:
    QString m_name;
};
