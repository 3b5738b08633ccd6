#pragma once

#include <QColor>
#include <QPushButton>

// A push button that shows pictures by name (normal, while pressed, while selected), keeps
// an integer tag (e.g. the row of a table cell it sits in) and text colours per state.
class UIButton : public QPushButton {
    Q_OBJECT
public:
    explicit UIButton(QWidget* parent = nullptr);
    explicit UIButton(const QString& title, QWidget* parent = nullptr);

    void setImageNamed(const QString& normal, const QString& highlighted = {}, const QString& selected = {});
    [[nodiscard]] QString imageName() const { return m_normal; }
    [[nodiscard]] QString highlightedImageName() const { return m_highlighted; }
    // The picture on show now (the highlighted or selected one when those apply).
    [[nodiscard]] QString currentImageName() const;

    void setTitleColor(const QColor& normal, const QColor& highlighted = {});

    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    void updateImage();
    QString m_normal;
    QString m_highlighted;
    QString m_selectedImage;
    int m_tag = 0;
    bool m_selected = false;
};
